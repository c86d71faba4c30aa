#pragma once

#include "Common/QmlWidget.h"

#include <QPointer>
#include <QTimer>

namespace LS {

// Base of the main toolbar's picker boxes: a Qt Quick scene that opens beside its
// toolbar button while the pointer rests on the button or on the box, and closes
// 250 ms after the pointer has left both.
class BoxView : public QmlWidget
{
    Q_OBJECT

public:
    // qmlFile is relative to the resources' "Qml" folder. The box watches the anchor's
    // hover and lives in `parent` (the toolbar passes its window).
    BoxView(const QString &qmlFile, QWidget *anchor, QWidget *parent);

    // The box's choices return to their defaults.
    void reset();
    // The reduced form of the content.
    void setMinimal(bool minimal);
    // True: the box opens below its button; false: to its left.
    void setVertical(bool vertical);

    void initTimer();
    void initEvents();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // Connects the scene root's signal `signature` (e.g. "widthChosen(int)") to the
    // receiver's signal or slot `method`; nothing when either is missing.
    void connectRoot(const char *signature, QObject *receiver, const char *method);
    // Re-emits the root's signal as this object's signal of the same signature.
    void forwardRoot(const char *signature);
    void setRootProperty(const char *name, const QVariant &value);

private:
    // Beside the anchor: centred below it when vertical, left of it otherwise.
    void place();

    bool m_vertical = false;
    QTimer m_hideTimer;
    QPointer<QWidget> m_anchor;
};

} // namespace LS
