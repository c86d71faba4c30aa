// Two real clients, a teacher's and a pupil's, each with its own data folder, in one class that
// the local service's room host holds: each act of one is grabbed from the other's window (a
// stroke, a page turn, a hand raised and answered by putting the pupil on stage, a chat line).
// Then the service stops and starts again (both clients rebuild the board whole) and the pupil's
// client is killed (the room sees it leave at once). Driven by xdotool on one X display, as a
// person would, and grabbed from the screen. The service listens on every network of the machine
// and the pupil reaches it by the machine's own address on a network (127.0.0.2 without one), as
// a client on another machine of that network would.

#include "ClientBundle.h"
#include "WindowManagerTestSupport.h"

#include "DemoRoutes.h"
#include "DemoState.h"
#include "LocalService.h"
#include "PushService.h"
#include "RoomHosting.h"
#include "ServiceClientRoutes.h"
#include "ZontraTestControl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QNetworkInterface>
#include <QPixmap>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using LS::Test::ClientBundle;
using LS::Test::LocalService;
using LS::Test::WindowGeometry;
using LS::Test::Xdotool;

namespace {

// Debug and sanitizer builds start slowly on a busy machine.
constexpr int kStartMs = 60000;
constexpr int kActMs = 15000;
const QSize kLoginSize(332, 458);
const QSize kMainSize(1020, 664);
const QSize kClassroomSize(1456, 1080);

QString number(int value)
{
    return QString::number(value);
}

// The address another machine of the network would reach this one by.
QString networkAddress()
{
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    return QStringLiteral("127.0.0.2");
}

void click(const QPoint &at)
{
    Xdotool({QStringLiteral("mousemove"), number(at.x()), number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
}

void type(const QString &text)
{
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

void key(const QString &name)
{
    Xdotool({QStringLiteral("key"), name});
}

// Pixels of the region that match.
int count(const QImage &image, const QRect &region, const std::function<bool(QColor)> &match)
{
    int matching = 0;
    const QRect area = region & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            matching += match(image.pixelColor(x, y)) ? 1 : 0;
    }
    return matching;
}

bool red(QColor c)
{
    return c.red() > 180 && c.green() < 100 && c.blue() < 120;
}

bool dark(QColor c)
{
    return c.lightness() < 90;
}

bool light(QColor c)
{
    return c.lightness() > 200;
}

// The empty seat's picture: a mid grey.
bool seatGrey(QColor c)
{
    return qAbs(c.red() - 136) < 16 && qAbs(c.green() - 136) < 16 && qAbs(c.blue() - 136) < 16;
}

int changed(const QImage &before, const QImage &after, const QRect &region)
{
    int differing = 0;
    const QRect area = region & before.rect() & after.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            differing += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
    }
    return differing;
}

// One client program with a data folder of its own, so a login and settings of its own.
struct Client
{
    QString name;
    QTemporaryDir home;
    QProcess process;
    QPoint origin; // where its classroom window is put

    QString window(const QSize &size) const
    {
        // Every condition, not any: the other client's windows have names too.
        const QByteArray ids = Xdotool({QStringLiteral("search"), QStringLiteral("--all"),
                                        QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                        number(int(process.processId())), QStringLiteral("--name"),
                                        QStringLiteral(".")});
        for (const QByteArray &id : ids.trimmed().split('\n')) {
            const QString candidate = QString::fromLatin1(id);
            if (!candidate.isEmpty() && WindowGeometry(candidate).size() == size)
                return candidate;
        }
        return QString();
    }

    // Its window of that size, once shown; its frame in `frame`.
    bool waitForWindow(const QSize &size, QRect *frame, int ms = kStartMs) const
    {
        QString found;
        if (!QTest::qWaitFor([&] { return !(found = window(size)).isEmpty(); }, ms))
            return false;
        *frame = WindowGeometry(found);
        return true;
    }

    QPoint at(int x, int y) const { return origin + QPoint(x, y); }

    // Its log beside the grabs, for a failure.
    void showLog() const
    {
        const QDir logs(home.filePath(QStringLiteral("data/Veltro/log")));
        for (const QString &file : logs.entryList({QStringLiteral("*.txt")})) {
            const QString kept = QStringLiteral(LS_GRAB_DIR "/two-clients-%1-%2").arg(name, file);
            QFile::remove(kept);
            QFile::copy(logs.filePath(file), kept);
            qWarning("%s: log kept in %s", qPrintable(name), qPrintable(kept));
        }
    }

    QImage grab() const
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, origin.x(), origin.y(), kClassroomSize.width(),
                         kClassroomSize.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
};

} // namespace

class tst_TwoClients : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void teacherAndPupilMeetInOneClass();

private:
    bool start(Client &client, const QString &phone, const QPoint &origin, const QString &host);
    // Grabs the client's window until `check` holds of the grab (kept in `shot`, and saved under
    // the name), or the time is out.
    bool sees(const Client &client,
              const QString &name,
              const std::function<bool(const QImage &)> &check,
              QImage *shot = nullptr);
    LS::Test::RoomHosting roomHosting() const;

    LocalService m_service;
    LS::Test::PushService m_push;
    std::shared_ptr<LS::Test::DemoState> m_demo;
    QTemporaryDir m_rooms;
    std::unique_ptr<ClientBundle> m_bundle;
    Client m_teacher;
    Client m_pupil;
};

void tst_TwoClients::initTestCase()
{
    QVERIFY(QDir().mkpath(QStringLiteral(LS_GRAB_DIR)));
    m_demo = LS::Test::registerDemoRoutes(m_service);
    for (const QString &dir : LS::Test::demoContentRoots())
        m_service.addContentRoot(dir);
    QVERIFY(LS::Test::startRoomHosting(*m_demo, roomHosting()));
    QVERIFY(m_service.start(0, QHostAddress::AnyIPv4) && m_push.start(0, QHostAddress::AnyIPv4));
    m_bundle.reset(new ClientBundle(QStringLiteral(LS_CLIENT_PROGRAM),
                                    QStringLiteral(LS_FRAMEWORKS_DIR), m_service.baseUrl(),
                                    m_push.address()));
    QVERIFY(m_bundle->isValid());
}

void tst_TwoClients::cleanupTestCase()
{
    for (Client *client : {&m_teacher, &m_pupil}) {
        if (client->process.state() != QProcess::NotRunning)
            ClientBundle::terminate(client->process);
    }
    LS::Test::stopRoomHosting(*m_demo);
    m_push.stop();
    m_service.stop();
}

LS::Test::RoomHosting tst_TwoClients::roomHosting() const
{
    LS::Test::RoomHosting rooms;
    rooms.listenAddress = QStringLiteral("0.0.0.0");
    rooms.recordingFolder = m_rooms.path();
    return rooms;
}

// Starts the client in its own folders, its settings naming the service by `host`, logs it in
// with the demo code and enters the running demo class by its invitation code; its classroom
// window is then put at `origin`.
bool tst_TwoClients::start(Client &client,
                           const QString &phone,
                           const QPoint &origin,
                           const QString &host)
{
    const QString data = client.home.filePath(QStringLiteral("data"));
    // The client reads the service's addresses from its data folder.
    const QByteArray ownData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    const bool pointed = LS::Test::pointClientAt(
        QStringLiteral("http://%1/").arg(LS::Test::hostAndPort(host, m_service.port())),
        m_bundle->resourcesDir(), LS::Test::hostAndPort(host, m_push.port()) + QLatin1Char('/'));
    qputenv("XDG_DATA_HOME", ownData);
    if (!pointed)
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), client.home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       client.home.filePath(QStringLiteral("config")));
    client.process.setProcessEnvironment(environment);
    if (!m_bundle->start(client.process, {QStringLiteral("noCheckUpdate=1")}))
        return false;

    QRect frame;
    if (!client.waitForWindow(kLoginSize, &frame)) {
        qWarning("%s: no login window", qPrintable(client.name));
        return false;
    }
    // Each step waits a moment for the window to take the last one in, as a person would.
    const QPoint login = frame.topLeft();
    QTest::qWait(1000);
    click(login + QPoint(96, 209));
    type(phone);
    QTest::qWait(300);
    click(login + QPoint(244, 248)); // the code is sent
    QTest::qWait(1000);
    click(login + QPoint(110, 248));
    type(LS::Test::demoVerificationCode());
    QTest::qWait(300);
    click(login + QPoint(165, 327));

    if (!client.waitForWindow(kMainSize, &frame)) {
        qWarning("%s: no main window", qPrintable(client.name));
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QStringLiteral(LS_GRAB_DIR "/two-clients-%1-login.png").arg(client.name));
        return false;
    }
    QTest::qWait(1000);
    const QString mainWindow = client.window(kMainSize);
    click(frame.topLeft() + QPoint(855, 58));
    type(QLatin1String(LS::Test::kDemoLive.invite));
    key(QStringLiteral("Return"));
    if (!client.waitForWindow(kClassroomSize, &frame)) {
        qWarning("%s: no classroom window", qPrintable(client.name));
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QStringLiteral(LS_GRAB_DIR "/two-clients-%1-enter.png").arg(client.name));
        client.showLog();
        return false;
    }
    // The schedule goes out of sight, the class where it is wanted.
    Xdotool({QStringLiteral("windowmove"), mainWindow, QStringLiteral("3200"), QStringLiteral("0")});
    const QString classroom = client.window(kClassroomSize);
    Xdotool({QStringLiteral("windowmove"), classroom, number(origin.x()), number(origin.y())});
    client.origin = origin;
    return QTest::qWaitFor([&] { return WindowGeometry(classroom).topLeft() == origin; }, 10000);
}

bool tst_TwoClients::sees(const Client &client,
                          const QString &name,
                          const std::function<bool(const QImage &)> &check,
                          QImage *shot)
{
    QImage image;
    const bool seen = QTest::qWaitFor(
        [&] {
            image = client.grab();
            return check(image);
        },
        kActMs);
    image.save(QStringLiteral(LS_GRAB_DIR "/two-clients-%1.png").arg(name));
    if (!seen)
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QStringLiteral(LS_GRAB_DIR "/two-clients-%1-screen.png").arg(name));
    if (shot)
        *shot = image;
    return seen;
}

void tst_TwoClients::teacherAndPupilMeetInOneClass()
{
    m_teacher.name = QStringLiteral("teacher");
    m_pupil.name = QStringLiteral("pupil");
    Client &teacher = m_teacher;
    Client &pupil = m_pupil;
    QVERIFY(start(teacher, QLatin1String(LS::Test::kDemoTeacher.phone), QPoint(0, 0),
                  QStringLiteral("127.0.0.1")));
    const QString pupilHost = networkAddress();
    qInfo("the pupil reaches the service by %s", qPrintable(pupilHost));
    QVERIFY(start(pupil, QLatin1String(LS::Test::kDemoStudent.phone), QPoint(1500, 0), pupilHost));
    const uint32_t room = LS::Test::kDemoLive.room;
    QTRY_COMPARE_WITH_TIMEOUT(Zontra::Test::roomUsers(room).size(), size_t(2), kActMs);

    // The teacher writes on the board with the pen: the pupil sees the stroke.
    const QRect pupilBoard(150, 700, 1150, 260);
    const QImage before = pupil.grab();
    QCOMPARE(count(before, pupilBoard, red), 0);
    click(teacher.at(1427, 559));
    Xdotool({QStringLiteral("mousemove"), number(teacher.at(300, 800).x()),
             number(teacher.at(300, 800).y()), QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int i = 1; i <= 30; ++i) {
        const QPoint point = teacher.at(300 + i * 12, 800 + (i % 10) * 8);
        Xdotool({QStringLiteral("mousemove"), number(point.x()), number(point.y())});
    }
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QVERIFY2(sees(pupil, QStringLiteral("pupil-sees-stroke"),
                  [&](const QImage &shot) { return count(shot, pupilBoard, red) > 150; }),
             "the pupil's board shows no stroke");

    // The teacher turns the page: the pupil's page changes.
    const QRect pupilText(40, 560, 1260, 160);
    const QImage firstPage = pupil.grab();
    Xdotool({QStringLiteral("mousemove"), number(teacher.at(650, 1000).x()),
             number(teacher.at(650, 1000).y())});
    QTest::qWait(300);
    Xdotool({QStringLiteral("mousemove"), number(teacher.at(655, 1010).x()),
             number(teacher.at(655, 1010).y())});
    QTest::qWait(700); // the page bar fades in
    click(teacher.at(717, 1016));
    QVERIFY2(sees(pupil, QStringLiteral("pupil-sees-page-turned"),
                  [&](const QImage &shot) { return changed(firstPage, shot, pupilText) > 800; }),
             "the pupil's page did not turn");
    // And back to the first page, where the stroke is.
    click(teacher.at(604, 1016));
    QVERIFY(sees(pupil, QStringLiteral("pupil-sees-first-page"),
                 [&](const QImage &shot) { return count(shot, pupilBoard, red) > 150; }));

    // The pupil writes a chat line: the teacher reads it.
    click(pupil.at(1360, 1053));
    QTest::qWait(500);
    click(pupil.at(1245, 971));
    type(QStringLiteral("hello from the pupil"));
    key(QStringLiteral("Return"));
    click(teacher.at(1361, 1053));
    const QRect teacherChat(1110, 625, 280, 260);
    QVERIFY2(sees(teacher, QStringLiteral("teacher-reads-chat"),
                  [&](const QImage &shot) { return count(shot, teacherChat, light) > 60; }),
             "the teacher's chat shows no line");
    click(teacher.at(1361, 1053));
    click(pupil.at(1360, 1053));

    // The pupil raises a hand: the teacher sees it and answers by putting the pupil on stage,
    // which the pupil sees.
    const QRect teacherHand(545, 348, 170, 30);
    const QImage noHand = teacher.grab();
    QVERIFY(count(noHand, teacherHand, dark) < 300);
    click(pupil.at(1302, 1053));
    QVERIFY2(sees(teacher, QStringLiteral("teacher-sees-hand"),
                  [&](const QImage &shot) { return count(shot, teacherHand, dark) > 1500; }),
             "the teacher sees no hand");
    click(teacher.at(680, 363));
    const QRect seatOnBoard(0, 300, 300, 230);
    QVERIFY2(sees(pupil, QStringLiteral("pupil-on-stage"),
                  [&](const QImage &shot) { return count(shot, seatOnBoard, seatGrey) > 20000; }),
             "the pupil is not on stage in its own window");
    QVERIFY2(sees(teacher, QStringLiteral("teacher-sees-pupil-on-stage"),
                  [&](const QImage &shot) { return count(shot, seatOnBoard, seatGrey) > 20000; }),
             "the pupil is not on stage in the teacher's window");
    bool onStage = false;
    for (const Zontra::UserInfo &user : Zontra::Test::roomUsers(room))
        onStage = onStage || (user.uid == LS::Test::kDemoStudent.uid &&
                              (user.state & Zontra::USER_STAGE));
    QVERIFY(onStage);

    // The service stops and starts again in the middle of the class: both clients come back
    // into the room, and each board shows the stroke again.
    const quint16 httpPort = m_service.port();
    LS::Test::stopRoomHosting(*m_demo);
    m_service.stop();
    Zontra::Test::resetRooms();
    QVERIFY(LS::Test::startRoomHosting(*m_demo, roomHosting()));
    QVERIFY(m_service.start(httpPort, QHostAddress::AnyIPv4));
    if (!QTest::qWaitFor([&] { return Zontra::Test::roomUsers(room).size() == 2; }, kStartMs)) {
        teacher.showLog();
        pupil.showLog();
        QFAIL("the clients did not come back into the room");
    }
    const QRect teacherBoard(150, 700, 1150, 260);
    for (Client *client : {&teacher, &pupil}) {
        QVERIFY2(sees(*client, client->name + QStringLiteral("-rebuilt"),
                      [&](const QImage &shot) { return count(shot, teacherBoard, red) > 150; }),
                 qPrintable(client->name + QStringLiteral(": no stroke after the rebuild")));
    }

    // The pupil's client is killed: the room sees the pupil leave at once.
    QElapsedTimer clock;
    clock.start();
    pupil.process.kill();
    QTRY_COMPARE_WITH_TIMEOUT(Zontra::Test::roomUsers(room).size(), size_t(1), 5000);
    qInfo("the killed client left the room after %lld ms", clock.elapsed());
    pupil.process.waitForFinished(10000);
}

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Veltro"));
    QGuiApplication app(argc, argv);
    tst_TwoClients test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_twoclients.moc"
