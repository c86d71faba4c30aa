#pragma once

#include "IVideoFilter.h"
#include "ZontraTypes.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QVector>

#include <atomic>

class QTimer;

namespace LS {

class PeerView;

// The class's one map from uid to seat. It applies the room's user events to the
// seats, hands every camera frame to its seat on the library's video thread, feeds the
// seats' volume meters, and keeps the room facts the seats show (microphones allowed,
// who is away, whose devices lack permission).
class PeerViewManager : public QObject,
                        public Zontra::ILocalVideoFilter,
                        public Zontra::IRemoteVideoFilter
{
    Q_OBJECT

public:
    static PeerViewManager *GetInstance();
    // Ends the manager of a class; the next GetInstance() makes a fresh one. The class's
    // praise quota and count start again from 0.
    static void Destroy();
    static bool IsCreated();
    // Takes a seat that is being destroyed out of the table, wherever it is entered.
    static void forgetPeerView(PeerView *view);
    // The key of the teacher seat while no teacher is in the room.
    static uint32_t DefaultTeacherId() { return 0; }
    // How long a fall asked for a user without a seat waits for that seat to appear.
    static constexpr int kPendingFallMs = 5000;

    ~PeerViewManager() override;

    bool contains(uint uid) const;
    void AddPeerView(uint uid, PeerView *view);
    void addDefaultTeacherPeerView(PeerView *view);
    PeerView *addRealTeacherPeerView(const Zontra::UserInfo &info);
    void removeRealTeacherPeerView(uint uid);
    void RemovePeerView(uint uid);
    // The seat of the uid; for the course's teacher before the teacher joins, the
    // teacher seat under key 0.
    PeerView *peerViewForUid(uint uid) const;
    int peerViewCount() const;
    uint32_t getNextPeerViewPosition() const { return m_nextPosition; }
    void noticeAllDirectionChanged(int direction, int bound);
    QVector<PeerView *> allOutsidePeerView() const;

    // Whether the room lets users speak; users put on stage get their microphone opened
    // when it does.
    void setRoomMicOpenState(bool open) { m_roomMicOpen = open; }
    bool roomMicOpenState() const;
    bool isAFKState(uint uid) const { return m_afkUids.contains(uid); }
    uint peerViewDeviceAuthState(uint uid) const { return m_deviceAuthBits.value(uid, 0); }
    void setPeerViewPKGroup(uint uid, int team);
    void clearAllPKGroupInfo();

    // The library's video threads.
    void on_local_video(uint8_t stream, const Zontra::VideoFrame &frame) override;
    void on_remote_video(uint32_t uid, uint8_t stream, const Zontra::VideoFrame &frame) override;

signals:
    void realTeacherAdded(uint32_t uid);
    void newPeerViewAdded(uint32_t uid, PeerView *view);

public slots:
    void makePeerViewFall(uint32_t uid);
    // A seat's appear animation has ended.
    void onPeerViewAppeared(PeerView *view);

private slots:
    void OnUserDeleted(Zontra::UserInfo info);
    void OnUserHandup(uint32_t uid);
    void OnUserMicStateChange(uint uid, bool set);
    void OnUserStageStateChange(uint uid, bool set);
    void OnUserChatStateChange(uint uid, bool set);
    void OnUserKickStateChange(uint uid, bool set);
    void OnUserAuthStateChange(uint uid, bool set);
    void OnUserHeadStateChange(uint uid, bool set);
    void OnUserPenStateChange(uint uid, bool set);
    void OnUserAFKStateChanged(uint uid, uint state);
    void OnUserDeviceAuthStateChanged(uint uid, uint stateBits);
    void OnVideoData(uint32_t uid, Zontra::VideoFrame video_data);

private:
    PeerViewManager();
    PeerView *exactPeerView(uint uid) const { return m_peerViews.value(uid, nullptr); }
    void insertPeerView(uint uid, PeerView *view);
    PeerView *takePeerView(uint uid);
    void forget(PeerView *view);
    void pollVolumes();

    // The table is written on the GUI thread only and read there without the lock; the
    // video threads read it under the lock, which also covers handing a frame to a seat.
    mutable QMutex m_tableLock;
    QHash<uint32_t, PeerView *> m_peerViews;
    QTimer *m_volumeTimer;
    uint32_t m_nextPosition = 0;
    // Each fall asked for a user without a seat, until when it waits for the seat. The user
    // leaving or entering again ends the wait; the fall is made only while the user is there.
    QHash<uint32_t, QDeadlineTimer> m_pendingFall;
    bool m_roomMicOpen = true;
    QSet<uint32_t> m_afkUids;
    QMap<uint32_t, uint32_t> m_deviceAuthBits;
};

} // namespace LS
