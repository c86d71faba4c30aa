/*
 * Declares a list row that shows a pen's name and connection state and reports clicks. The owner
 * pushes changes in through the setters; the row keeps no copy of the data beyond what its labels
 * show.
 */
#pragma once

#include "ClassroomWindow/Board/BleItemData.h"

#include <QFrame>

QT_BEGIN_NAMESPACE
class QLabel;
QT_END_NAMESPACE

namespace LS {

class MovieLabel;

// One pen in the pen picker: its name and a mark for connecting or connected.
class BlePenItem : public QFrame
{
    Q_OBJECT
public:
    BlePenItem(const BleItemData &data, QWidget *parent = nullptr);

    void SetPenName(const QString &name);
    void SetPenState(BlePenState state);
    void ShowConnectingLabel();
    void HideConnectingLabel();

    // Also used to work out how much room the name has, so a change here moves the point where
    // names are cut.
    static const int kWidth = 127;
    static const int kHeight = 26;

signals:
    void signal_itemClick();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setHighlighted(bool on);

    QLabel *m_nameLabel = nullptr;
    // Shown only while connecting; the three labels are child widgets, deleted by Qt along with
    // the row.
    MovieLabel *m_connectingLabel = nullptr;
    QLabel *m_connectedLabel = nullptr;
};

} // namespace LS
