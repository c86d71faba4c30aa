// Seats brought onto the canvas and the camera layout record that places them alike on
// every client. Only the teacher writes the record; everyone applies it.

#include "CanvasView.h"

#include "ClassroomWindow/Camera/PeerView.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Statistic/Statistic.h"
#include "UserConfig.h"

#include <QDebug>

#include <cmath>

namespace LS {

namespace {

constexpr quint32 kStatisticSeatBack = 10009;
// Entry sizes are measured on a canvas of about 1500 pixels: a larger side only says "the
// whole canvas", and one up to this scales to any canvas within an int.
constexpr int kWidestSeatEntry = 1 << 16;

// The seat's place on a canvas of that size, or an empty rectangle for an entry without a
// size. Any member can write the record: a seat never reaches past the canvas, a larger one
// is cut to it and one beyond an edge moved in.
QRect entryRect(const UserCameraStateItem &entry, const QSize &canvas)
{
    if (entry.width <= 0 || entry.height <= 0)
        return QRect();
    // The writer's integer conversion drops fractions, so rounding up here finds the pixel the
    // seat stood on. On a canvas 1500 wide, x 7 is sent as 89 (7 * 19200 / 1500 = 89.6); 89 comes
    // back as 6.95, and ceil makes it 7 again.
    const int left = int(std::ceil(TransformXFromStandardReal(entry.x)));
    const int top = int(std::ceil(TransformYFromStandardReal(entry.y)));
    const QSize claimed(qMin(entry.width, kWidestSeatEntry), qMin(entry.height, kWidestSeatEntry));
    QRect rect(QPoint(left, top), PeerView::adjustPeerViewSizeForCanvas(claimed));
    if (canvas.isEmpty())
        return rect;
    // The size is cut before the move so that the upper bounds below can't be negative, which
    // qBound needs. On a canvas 1000 wide, a seat 300 wide at x 900 is moved in to 700.
    rect.setSize(rect.size().boundedTo(canvas));
    rect.moveTo(qBound(0, rect.x(), canvas.width() - rect.width()),
                qBound(0, rect.y(), canvas.height() - rect.height()));
    return rect;
}

QDebug operator<<(QDebug debug, const UserCameraStateItem &entry)
{
    // The saver gives the stream its spacing back on return, as nospace() would otherwise stay on
    // for whatever the caller prints next.
    QDebugStateSaver saver(debug);
    debug.nospace() << "{uid " << entry.uid << ", x " << entry.x << ", y " << entry.y << ", index "
                    << entry.index << ", state " << entry.state << ", " << entry.width << "x"
                    << entry.height << "}";
    return debug;
}

// A seat went back to the strip by its own animation: "1" raised, "2" put back.
void postSeatBack(uint seatUid, const QString &how)
{
    Statistic::EventData event;
    event.EventID = kStatisticSeatBack;
    event.UID = seatUid;
    const UserConfig *config = UserConfig::Get();
    // The event's UID is the seat's user; the local user goes into Param1, as "0" while there is
    // no config.
    event.Param1 = QString::number(config ? config->GetUid() : 0);
    event.Param2 = how;
    Statistic::GetInstance()->PostEvent(event);
}

} // namespace

quint32 CanvasView::getRealCamreSyncKey()
{
    return SyncKeySpace::CameraSeats;
}

// With fromSync set the seat is taken in without writing the record, so applying a record doesn't
// answer it with a new one from here.
void CanvasView::reservePeerView(PeerView *seat, bool fromSync)
{
    if (!seat)
        return;
    const uint uid = seat->GetUserState().uid;
    qInfo() << "CanvasView::reservePeerView :" << uid;
    seat->setParentToWidget(this);
    // While a record is being applied, the microphone state is left to the record's entry.
    if (!m_cameraSyncing)
        seat->setStageMicState();
    const QSize big = PeerView::realPeerViewBigSizeForCanvas();
    // The maximum is raised before the resize because Qt clamps a widget to its maximum size, and
    // a smaller limit set earlier would cut the seat.
    seat->setMaximumSize(big);
    seat->resize(big);
    m_peerViews.insert(uid, seat);
    if (!fromSync)
        sendPeerViewKeySet(true);

    // A seat taken in again must not report twice.
    disconnect(seat, nullptr, this, nullptr);
    connect(seat, &PeerView::removed, this, [this, seat] { onPeerViewRemoved(seat); });
    connect(seat, &PeerView::signal_raiseDone, this, &CanvasView::OnPeerViewRaiseDone);
    connect(seat, &PeerView::signal_restorePos, this, &CanvasView::OnPeerViewRestorePos);
    connect(seat, &PeerView::moved, this, [this, seat] { onPeerViewMoved(seat); });
    connect(seat, &PeerView::geometryChanged, this, [this, seat] { onPeerViewMoved(seat); });
}

// reservePeerView gives the seat the full canvas size, so the record's geometry has to be applied
// after it. The microphone state read before the move is set again afterwards, unless it is 0,
// which stands for no state.
void CanvasView::onPeerViewDirectMove(PeerView *seat, const QRect &geometry)
{
    if (!seat)
        return;
    reservePeerView(seat, true);
    const uint micState = seat->getLastMicState();
    seat->moveToSyncGeometry(geometry);
    if (micState != 0)
        seat->setLastMicState(micState);
}

// The parent is put right before the record is built: pos() counts from the parent, so a seat
// still under the window would be written with window coordinates.
void CanvasView::onPeerViewMoved(PeerView *seat)
{
    if (seat->parentWidget() == window())
        seat->setParentToWidget(this);
    sendPeerViewKeySet(false);
}

void CanvasView::sendPeerViewKeySet(bool withMicState)
{
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    if (!bridge->IsSelfTeacher())
        return;
    if (m_peerViews.isEmpty()) {
        // An empty canvas deletes the key instead of writing an empty record. The kept copy goes
        // too, or onNewPeerViewAdded would still place seats from it.
        bridge->KVDelete(getRealCamreSyncKey());
        m_lastCameraState.reset();
        return;
    }
    auto record = std::make_shared<UserCameraStateCmd>(makeCamreStateCmd(withMicState));
    bridge->KVSet(getRealCamreSyncKey(), record.get());
    m_lastCameraState = record;
}

// Builds the whole record anew from the seats on the canvas, so a seat missing from m_peerViews is
// missing from the record, and clients that apply it send that seat back to the strip. Without
// withMicState the state is written as 0, which receivers skip, so a mere move leaves microphones
// as they are.
UserCameraStateCmd CanvasView::makeCamreStateCmd(bool withMicState) const
{
    UserCameraStateCmd record;
    for (auto it = m_peerViews.cbegin(); it != m_peerViews.cend(); ++it) {
        const PeerView *seat = it.value();
        UserCameraStateItem entry;
        // A uid above the signed range travels as a negative number and is cast back to uint on
        // reading: 3000000000 becomes -1294967296 and then 3000000000 again.
        entry.uid = qint32(it.key());
        entry.x = TransformXToStandard(seat->pos().x());
        entry.y = TransformYToStandard(seat->pos().y());
        entry.index = seat->positionInCameraView();
        entry.state = withMicState ? qint32(seat->getLastMicState()) : 0;
        const QSize size = PeerView::transToStandardSize(seat->size());
        entry.width = size.width();
        entry.height = size.height();
        record.data.append(entry);
    }
    return record;
}

// Compares the record with the seats now on the canvas: those it names are moved, those still in
// the camera view are called over by signal, and the rest go back to the strip. The work runs on a
// copy because seats may enter or leave m_peerViews meanwhile.
void CanvasView::HandlePeerViewSyncCmd(const std::shared_ptr<UserCameraStateCmd> &cmd)
{
    if (!cmd)
        return;
    m_cameraSyncing = true;
    QMap<uint, PeerView *> unplaced = m_peerViews;
    for (const UserCameraStateItem &entry : qAsConst(cmd->data)) {
        const uint uid = uint(entry.uid);
        const QRect rect = entryRect(entry, size());
        // An entry without a size counts as absent: its seat stays in unplaced and is raised back
        // to the strip below.
        if (rect.isEmpty())
            continue;
        if (PeerView *seat = unplaced.value(uid)) {
            qDebug() << "HandlePeerViewSyncCmd move to sync pos :" << entry;
            seat->moveToSyncGeometry(rect);
            if (entry.state != 0)
                seat->setLastMicState(uint(entry.state));
            unplaced.remove(uid);
            continue;
        }
        PeerView *seat = PeerViewManager::GetInstance()->peerViewForUid(uid);
        if (!seat)
            continue;
        // Set before the signal goes out, so that its receiver already finds the record's state on
        // the seat.
        if (entry.state != 0)
            seat->setLastMicState(uint(entry.state));
        if (seat->GetMode() == PeerView::ModeCameraView) {
            qDebug() << "HandlePeerViewSyncCmd move from camera view :" << entry;
            emit seat->signal_directMove(seat, rect);
        }
    }
    for (PeerView *seat : qAsConst(unplaced))
        seat->raiseToCameraView();
    // Kept for seats that don't exist yet: their entries were skipped above, and
    // onNewPeerViewAdded looks them up here.
    m_lastCameraState = cmd;
    m_cameraSyncing = false;
}

void CanvasView::onNewPeerViewAdded(uint32_t uid, PeerView *seat)
{
    qDebug() << "CanvasView::onNewPeerViewAdded"
             << "uid :" << uid;
    if (!m_lastCameraState || !seat)
        return;
    for (const UserCameraStateItem &entry : qAsConst(m_lastCameraState->data)) {
        const QRect rect = entryRect(entry, size());
        if (uint(entry.uid) == uid && !rect.isEmpty() && seat->GetMode() != PeerView::ModeCanvas)
            emit seat->signal_directMove(seat, rect);
    }
}

// The teacher's seat can be on the canvas under the default id before the real uid is known.
// Moving it to the real key lets record entries and removePeerView find it by uid.
void CanvasView::onRealTeacherAdded(uint32_t uid)
{
    qDebug() << "CanvasView::onRealTeacherAdded"
             << "uid :" << uid;
    PeerView *seat = m_peerViews.value(PeerViewManager::DefaultTeacherId());
    if (!seat)
        return;
    m_peerViews.remove(PeerViewManager::DefaultTeacherId());
    m_peerViews.insert(uid, seat);
}

void CanvasView::removePeerView(PeerView *seat)
{
    if (!seat)
        return;
    const uint uid = seat->GetUserState().uid;
    qInfo() << "CanvasView::removePeerView :" << uid;
    // A teacher's seat not found under its own uid may still be filed under the default id. It
    // must leave the map before the record is sent, or the record would name it again.
    if (m_peerViews.remove(uid) == 0 && seat->isTeacher())
        m_peerViews.remove(PeerViewManager::DefaultTeacherId());
    // Every report of the seat ends here: a seat in the strip no longer places seats.
    disconnect(seat, nullptr, this, nullptr);
    sendPeerViewKeySet(false);
}

void CanvasView::onPeerViewRemoved(PeerView *seat)
{
    removePeerView(seat);
}

void CanvasView::OnPeerViewRaiseDone(PeerView *seat)
{
    removePeerView(seat);
    postSeatBack(seat->GetUserState().uid, QStringLiteral("1"));
}

void CanvasView::OnPeerViewRestorePos(PeerView *seat)
{
    removePeerView(seat);
    postSeatBack(seat->GetUserState().uid, QStringLiteral("2"));
}

void CanvasView::raiseAllPeerView()
{
    // Raising may hand the seat back at once; work on a copy.
    const QMap<uint, PeerView *> seats = m_peerViews;
    // Cleared before raising, so that a seat handed back finds no others left and a teacher's
    // client deletes the key instead of writing a record of the remaining seats.
    m_peerViews.clear();
    m_lastCameraState.reset();
    for (PeerView *seat : seats)
        seat->raiseToCameraView();
}

void CanvasView::AdjustPeerView(const QSize &newSize, const QSize &oldSize)
{
    for (PeerView *seat : qAsConst(m_peerViews)) {
        // The bounds start at 0,0 because seats on the canvas use its own coordinates, not the
        // window's.
        seat->onCanvasRectChanged(QRect(QPoint(0, 0), newSize));
        seat->adjustCanvasSize(newSize, oldSize);
        seat->adjustCanvasPosition(newSize, oldSize);
    }
}

} // namespace LS
