#pragma once

#include <QWebEngineView>

namespace LS {

class CommonLoadingView;

// The web view of the courseware windows: a loading mark while a page loads, no drops,
// no context menu of its own, and a signal when the page's renderer process ends.
class CustomWebEngineView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit CustomWebEngineView(QWidget *parent = nullptr);

    CommonLoadingView *loadingView() const { return m_loadingView; }

signals:
    void signal_contexMenuEvent();
    void signal_webProcessTerminated();

public slots:
    void showLoadingView();
    void onLoadFinished();
    void onLoadProgressChanged(int progress);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void hideLoadingView();

    CommonLoadingView *m_loadingView = nullptr;
};

} // namespace LS
