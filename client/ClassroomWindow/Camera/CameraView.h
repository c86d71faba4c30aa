#pragma once

#include "ZontraTypes.h"

#include <QFrame>
#include <QMap>
#include <QRect>
#include <QVector>

class QPushButton;
class QScrollArea;

namespace LS {

class CameraViewLayout;
class PeerView;
struct GetPraiseResponse;

// The strip of seats under the classroom's title bar: the teacher seat first, then a
// seat for every participant on stage. Seats dragged onto the canvas leave a
// placeholder behind. While the screen is shared the strip is lent to the share
// window and runs top to bottom. It also counts the praise each participant got.
class CameraView : public QFrame
{
    Q_OBJECT

public:
    enum Direction { Horizontal = 0, Vertical = 1 };

    explicit CameraView(QWidget *parent = nullptr);

    void SetDirection(Direction direction);
    Direction direction() const { return m_direction; }
    void SetVerticalMaxHeight(int height) { m_verticalMaxHeight = height; }
    int verticalMaxHeight() const { return m_verticalMaxHeight; }
    void AdjustSize();
    void SetPraiseResponse(const GetPraiseResponse *response);
    QVector<uint> allPeerViewUID() const;
    int GetViewWidth() const;
    bool AddUser(const Zontra::UserInfo &info);
    int praiseCount(uint uid) const { return m_praiseCounts.value(uid, 0); }
    CameraViewLayout *stripLayout() const { return m_layout; }
    QScrollArea *scrollArea() const { return m_scrollArea; }

public slots:
    void OnUserLeave(Zontra::UserInfo info);
    void OnUserStageStateChange(uint uid, bool set);
    void OnUserPraised(uint32_t uid);
    void OnClickLeftScrollBtn();
    void OnClickRightScrollBtn();
    void OnClickUpScrollBtn();
    void OnClickDownScrollBtn();
    void OnPeerViewDragged(PeerView *view);
    void OnRestorePeerView(PeerView *view);
    void OnPeerViewReadyToRaise(PeerView *view);
    void OnPeerViewRaiseDone(PeerView *view);
    void OnPeerViewFallDone(PeerView *view);
    void OnPeerViewDirectMove(PeerView *view, QRect geometry);
    void OnPeerViewRemoved(PeerView *view);

signals:
    void signal_peerViewForward(PeerView *view);
    void signal_peerViewDirectMove(PeerView *peerView, QRect geometry);
    void signal_userPraisedChanged(int uid, int count);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void showPlaceHolderBorder(PeerView *view);
    void hidePlaceHolderBorder(PeerView *view);

private:
    QPushButton *makeScrollButton(const char *name, void (CameraView::*onClick)());
    void InitUsers();
    PeerView *createPeerView(bool teacher);
    void AdjustScrollBar();
    void applyPraiseState(PeerView *view, uint uid);
    QSize seatSize() const;
    int slotCount() const;

    Direction m_direction = Horizontal;
    int m_verticalMaxHeight = 0;
    QMap<uint, int> m_praiseCounts;
    QScrollArea *m_scrollArea = nullptr;
    QFrame *m_scrollWidget = nullptr;
    CameraViewLayout *m_layout = nullptr;
    QPushButton *m_leftButton = nullptr;
    QPushButton *m_rightButton = nullptr;
    QPushButton *m_upButton = nullptr;
    QPushButton *m_downButton = nullptr;
};

} // namespace LS
