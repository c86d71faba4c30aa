#pragma once

// The ground a classroom test stands on: the local service (REST routes with the demo
// data and content, optionally the push channel and the file store), the client's
// settings pointed at it, a demo user logged in through the client's own login, the
// real-time bridge, and a room that the client under test enters.
//
// The process holds one zone frame and the client's singletons stay, so "two
// participants" in a classroom test means the client under test plus scripted
// participants (Zontra::Test::Participant); the far side is checked on what those
// recorded (events()), on the room's store and on its graph log. To see the other
// role's window, run the client again in that role against a room the participants
// replay.
//
// A test object keeps one fixture:
//
//     void initTestCase() { QVERIFY(m_room.start(RoomFixture::Push)); }  // once, first
//     void init()         { QVERIFY(m_room.enter(9)); }                  // as the teacher
//     void cleanup()      { m_room.leave(); }        // leave_room, participants, resetRooms
//     void cleanupTestCase() { m_room.stop(); }
//
//     Zontra::Test::Participant &student = m_room.participant(kDemoStudent.uid, 6, "小明");
//     ... drive the client (the bridge, a classroom window) ...
//     QVERIFY(m_room.waitFor([&] { return !student.eventsOf("ctrl_message").empty(); }));
//     QCOMPARE(m_room.store().count(0x06000000), size_t(1));
//
// Every call belongs to the GUI thread. Zontra::Test::failNext, setMaxStageCount and
// the other controls of ZontraTestControl.h act on the room directly (roomId()).

#include "ServiceClientRoutes.h"
#include "ZontraTestControl.h"

#include <QString>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zontra {
class IZoneFrame;
}

namespace LS {

class BaseCmd;
class ZoneFrameWrapper;

namespace Test {

class DemoState;
class FileStore;
class LocalService;
class LocalServiceThread;
class PushService;
class PushServiceThread;

class RoomFixture
{
public:
    // RdEnvironment: the client runs in the service environment "rd", whose addresses
    // (the mini-game and web-courseware endpoints among them) are the installation's
    // *_RD settings, all on the local service.
    // ServedRooms: the local service's room host serves the rooms as well; after setServed(true)
    // the client under test enters over a socket (with the host's room data and a ticket) and
    // participant() joins over a socket too, each with a link of its own.
    enum Extra {
        NoExtras = 0x0,
        Push = 0x1,
        FileStore = 0x2,
        RdEnvironment = 0x4,
        ServedRooms = 0x8
    };

    RoomFixture();
    ~RoomFixture(); // stop()
    RoomFixture(const RoomFixture &) = delete;
    RoomFixture &operator=(const RoomFixture &) = delete;

    // Starts the services, points the client's settings at them (before anything in the
    // process reads the settings: call it first), logs `user` in (a demo account of the
    // user service) and initialises the bridge. The file store comes with the upload
    // token key and an "upload.json" in the Resources folder, and drive uploads that the
    // pre-check asked for become drive entries.
    bool start(int extras = NoExtras, const DemoPerson &user = kDemoTeacher);
    // Leaves the room, ends the bridge and the push channel, logs out and stops the
    // services.
    void stop();
    // Connects the client's push channel to the push service (started with Push) and
    // waits until it is logged in there; the demo's drive notices then reach it.
    bool connectPushChannel();

    // Enters the room of `course` as the logged-in user with that role and those state
    // bits, with room data in the room service's form ({"role", "course_id"}), and waits
    // for the end of the room's graph snapshot: everything the room held has arrived. A
    // record of millions of events takes longer than the usual wait.
    bool enter(int role,
               uint32_t state = Zontra::USER_CHAT,
               const DemoCourseIds &course = kDemoLive,
               int snapshotWaitMs = 10000);
    // Leaves the room, lets the scripted participants go and forgets every room and
    // scripted failure; what the room still had queued has reached the client, and members'
    // rates count anew on the steady clock.
    void leave();

    // Whether the next entries and participants go through the room host (started with
    // ServedRooms) or join the room in the process.
    void setServed(bool served) { m_served = served && m_hosting; }

    // A scripted participant in the room, kept until leave(); joins at once.
    Zontra::Test::Participant &participant(uint32_t uid,
                                           int32_t role,
                                           const std::string &name,
                                           uint32_t state = Zontra::USER_CHAT);

    // Returns once the room events queued so far have been told to the bridge's receivers.
    void settle();
    // The same, with the event loop running meanwhile (false after `ms`): a stall measurement
    // then counts only the classroom's own work, not this thread waiting for the stand-in or
    // taking what is left in one go.
    bool settleInTurns(int ms = 20000);
    // Waits (at most `ms`) for the condition, letting events run.
    bool waitFor(const std::function<bool()> &condition, int ms = 20000);

    uint32_t roomId() const { return m_room; }
    QString courseId() const { return m_courseId; }
    uint32_t uid() const { return m_uid; }
    std::map<uint32_t, std::string> store() const;
    std::vector<std::pair<uint32_t, std::string>> graphLog() const;
    std::vector<Zontra::UserInfo> users() const;

    LS::ZoneFrameWrapper *bridge() const;
    Zontra::IZoneFrame *frame() const;
    LocalService *service() const;
    QString baseUrl() const;
    // The demo data behind the routes; take its lock while touching it.
    DemoState *demo() const { return m_demo.get(); }
    // Null unless started with Push or FileStore.
    PushService *push() const;
    LS::Test::FileStore *fileStore() const { return m_store.get(); }
    QString resourcesDir() const;

    // Scripts the room service and the replay address to refuse with kRoomRefusal, for
    // tests whose display cannot open a classroom window: entering then reports a refusal.
    static constexpr const char *kRoomRefusal = "课堂暂未开放";
    void refuseClassroomEntry();

    // The folder the build fills with the demo content (pictures, drive files, slide
    // packages, the word list, recordings).
    static QString demoContentDir();

    // ---- A participant who means harm ----
    // What a modified client can put into the room: any key of the store, any control
    // message, any graph event, with numbers and targets of its own choosing. One function
    // per record kind; each returns the room's answer (0: taken).
    using Participant = Zontra::Test::Participant;
    // A courseware window's description (a whiteboard named 白板 unless `kind` and `name` say
    // otherwise, its file at `url`), its state and the room's total record; the keys are the
    // ones the ids give.
    static int writeCoursewareMeta(Participant &from,
                                   int id,
                                   int zorder,
                                   int kind = 1,
                                   const QString &name = QStringLiteral("白板"),
                                   const QString &url = QString());
    static int writeCoursewareState(Participant &from, int id, int zorder);
    static int writeCoursewareTotal(Participant &from, int maxId);
    // The camera layout with one seat, in standard units and the reference canvas's size.
    static int
    writeSeatLayout(Participant &from, uint32_t uid, int x, int y, int width, int height);
    // The rotating stage, turned on with that interval in seconds.
    static int writeRotatingStage(Participant &from, int seconds);
    // The group contest's description taken out of the store.
    static int deleteContest(Participant &from);
    // An erasure of the writer's stroke `unit`, and the pointer at a standard position.
    static int sendErase(Participant &from, int16_t board, uint32_t unit, uint32_t writer);
    static int sendPointer(Participant &from, int16_t board, int32_t x, int32_t y);
    // A control message to one uid (0: everybody).
    static int sendControl(Participant &from, uint32_t to, const LS::BaseCmd &cmd);

    // ---- A participant who repeats itself, or sends what it may not ----
    // Each returns the room's first refusal (0: all taken), and sends as fast as the room
    // takes it.
    // A whiteboard window opened and closed `times` times under one id: its description
    // written, then its state and its description deleted, as a close does. With `endOpen`
    // the description is written once more at the end.
    static int floodWindow(Participant &from, int id, int times, bool endOpen);
    // An answer-sheet student record (`uid` on `page`) for each of `pages` pages from
    // `firstPage` on, the whole set written `times` times.
    static int
    floodSheetStudents(Participant &from, int firstPage, int pages, uint32_t uid, int times);
    // The answer sheet's board and action records, and the room's answer-sheet state
    // (which the room lets only a teacher or an assistant change).
    static int writeSheetBoard(Participant &from, int boardId);
    static int writeSheetAction(Participant &from, int page, int action);
    static int setSheetRunning(Participant &from, bool running);
    // `times` congratulations of the sender for itself.
    static int sendCongratulations(Participant &from, int times);
    // A control message of that type with no data, to one uid (0: everybody).
    static int sendBareControl(Participant &from, uint32_t to, int type);

    // ---- Sizes and characters beyond what this client sends ----
    // Names a modified client may join with: `characters` ideographs; a name on two lines;
    // a name that opens a right-to-left override and leaves it open, to turn around the text
    // that follows it.
    static std::string longName(int characters);
    static std::string twoLineName();
    static std::string overridingName();
    // A text object on a board with that text, as the text tool would write it.
    static int
    writeTextObject(Participant &from, int16_t board, int16_t objectId, const QString &text);

private:
    bool logIn(const DemoPerson &user);

    QTemporaryDir m_dir;
    std::unique_ptr<LocalServiceThread> m_service;
    std::unique_ptr<PushServiceThread> m_push;
    std::unique_ptr<LS::Test::FileStore> m_store;
    std::shared_ptr<DemoState> m_demo;
    std::deque<std::unique_ptr<Zontra::Test::Participant>> m_participants;
    uint32_t m_uid = 0;
    uint32_t m_room = 0;
    QString m_courseId;
    bool m_started = false;
    bool m_pushChannel = false;
    bool m_hosting = false;
    bool m_served = false;
};

} // namespace Test
} // namespace LS
