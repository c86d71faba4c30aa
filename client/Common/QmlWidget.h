#pragma once

#include "Common/QmlView.h"

#include <QQuickWidget>

namespace LS {

// Base of every Qt Quick view that is embedded among widgets.
class QmlWidget : public QmlView<QQuickWidget, QWidget>
{
    Q_OBJECT

public:
    QmlWidget(const QString &name, QWidget *parent);
    ~QmlWidget() override;

protected:
    // Lets the scene go with everything the renderer holds for it. A subclass whose slots
    // the scene reaches calls it in its own destructor.
    void releaseScene();

    // Connects a signal of the scene's root, named by its signature, to a signal or slot
    // of this widget; false (and a warning) when either is missing.
    bool connectRootSignal(const char *signal, const char *member);

    bool event(QEvent *e) override;
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
};

} // namespace LS
