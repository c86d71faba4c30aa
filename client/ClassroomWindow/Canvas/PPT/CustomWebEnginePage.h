#pragma once

#include <QWebEnginePage>

namespace LS {

// The page of every courseware web view: no pinch zoom, the page's console problems in
// our log, and no cached responses left behind for the next page.
class CustomWebEnginePage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit CustomWebEnginePage(QObject *parent = nullptr);
    ~CustomWebEnginePage() override;

public slots:
    void disableScaling(bool ok);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                  const QString &message,
                                  int lineNumber,
                                  const QString &sourceID) override;
};

} // namespace LS
