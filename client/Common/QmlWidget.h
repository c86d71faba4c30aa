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

protected:
    bool event(QEvent *e) override;
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
};

} // namespace LS
