#include "tst_boardroom.h"
#include "Base/InstallSettings.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardGlobalResource.h"
#include "ClassroomWindow/Board/BoardIndicatorLayer.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardShapeFactory.h"
#include "ClassroomWindow/Board/BoardStandardObject.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/BoardWritingIndicator.h"
#include "ClassroomWindow/Board/PlainBoardView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "ZontraTestControl.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <set>
#include <utility>
#include <vector>

using namespace LS;
using Zontra::Test::Participant;

namespace {

const uint32_t kStudentUid = 20001;
const uint32_t kOtherUid = 20002;
const uint32_t kMarkupUid = 20003;
// Twelve characters: the marker shows ten and "...".
const char kLongName[] = "小明同学的名字真的很长啊";
const uint32_t kAuthorised = 0x10;

struct Block
{
    uint32_t first = 0;
    uint32_t last = 0;
    bool holds(uint32_t id) const { return id >= first && id <= last; }
};

// The grants of object-id blocks (type 0) a participant recorded.
std::vector<Block> grantsOf(const Participant &participant)
{
    std::vector<Block> blocks;
    for (const Participant::Event &event : participant.eventsOf("atomic_id_notify")) {
        if (event.a == 0)
            blocks.push_back({event.b, event.b + event.c - 1});
    }
    return blocks;
}

} // namespace

void tst_BoardRoom::initTestCase()
{
    // The file store takes the pictures that boards upload.
    QVERIFY(m_room.start(Test::RoomFixture::FileStore)); // loads the client's texts too
    qRegisterMetaType<BoardStandardObject *>();
    // A teacher's board recognises strokes with the plug-in the build made.
    InstallSettings::SetFrameworksDir(QStringLiteral(LS_RECOGNIZER_PLUGIN_DIR));
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
}

void tst_BoardRoom::init()
{
    QVERIFY(m_room.enter(9));
}

void tst_BoardRoom::cleanup()
{
    delete m_graphReceiver;
    m_room.leave();
    BoardGlobalData::getInstance()->reset();
    BoardViewManager::getInstance()->reset();
    BoardViewManager::getInstance()->setAction(BoardActionNone);
    BoardShapeFactory::reset();
    SetLocalViewSize(0, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_BoardRoom::cleanupTestCase()
{
    m_room.stop();
}

void tst_BoardRoom::identitiesInTheRoom()
{
    m_room.participant(kStudentUid, 6, kLongName, Zontra::USER_CHAT | kAuthorised);
    m_room.participant(kOtherUid, 6, "小红");
    m_room.participant(kMarkupUid, 6, "<b>小刚</b>");
    m_room.settle();
    BoardGlobalData *data = BoardGlobalData::getInstance();
    const int self = int(m_room.uid());
    QCOMPARE(data->getUserId(), self);
    QVERIFY(data->isMe(self));

    QVERIFY(data->isTeacher(-1));
    QVERIFY(data->isTeacher(self));
    QVERIFY(!data->isTeacher(kStudentUid));
    QVERIFY(data->isAllAuthorized(kStudentUid));
    QVERIFY(!data->isAllAuthorized(kOtherUid));
    // The teacher may change what a student made.
    QVERIFY(data->isEditable(kStudentUid));
    QCOMPARE(data->getUserNameById(kStudentUid), QString::fromUtf8(kLongName));
    QCOMPARE(data->getUserNameById(kOtherUid), QStringLiteral("小红"));
    // Somebody not in the room.
    QVERIFY(!data->isTeacher(99));
    QVERIFY(!data->isAllAuthorized(99));
    QVERIFY(data->getUserNameById(99).isEmpty());

    // The teacher's own board: no student badge, named markers for the others' strokes.
    PlainBoardView view(nullptr);
    view.resize(960, 540);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(!view.findChild<QLabel *>(QStringLiteral("BoardIcon")));
    BoardIndicatorLayer *layer = view.getScene()->getIndicatorLayer();
    auto *student = new BoardWritingIndicator(kStudentUid, layer);
    QCOMPARE(student->getName(), QStringLiteral("小明同学的名字真的很..."));
    student->refresh(BoardColorGreen, QPointF(200, 150));
    auto *other = new BoardWritingIndicator(kOtherUid, layer);
    QCOMPARE(other->getName(), QStringLiteral("小红"));
    other->refresh(BoardColorPurple, QPointF(600, 300));
    auto *teacher = new BoardWritingIndicator(self, layer);
    teacher->refresh(BoardColorBlack, QPointF(400, 380));

    const QImage image = view.grab().toImage();
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/board-writers.png")));
    // The name is drawn in the stroke's colour below the pen.
    bool green = false;
    for (int x = 200; x < 400 && !green; ++x) {
        for (int y = 185; y < 205 && !green; ++y)
            green = image.pixelColor(x, y).green() > 150 && image.pixelColor(x, y).red() < 150;
    }
    QVERIFY(green);

    // A name that looks like markup is drawn as it is, as plain text draws it.
    auto *markup = new BoardWritingIndicator(kMarkupUid, layer);
    markup->refresh(BoardColorRed, QPointF(0, 0));
    const auto paint = [](const std::function<void(QPainter &)> &draw) {
        QImage image(250, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(50, 50);
        draw(painter);
        return image;
    };
    const QImage drawn = paint([&](QPainter &painter) { markup->draw(&painter); });
    const QImage plain = paint([](QPainter &painter) {
        painter.drawPixmap(
            0, 0,
            BoardGlobalResource::getInstance()->getPixmapResource(BoardGlobalResource::PenRed));
        QFont font = painter.font();
        font.setPixelSize(15);
        painter.setFont(font);
        painter.setPen(castToColor(BoardColorRed));
        painter.drawText(QPointF(0, 50), QStringLiteral("<b>小刚</b>"));
    });
    QCOMPARE(drawn, plain);
}

void tst_BoardRoom::objectIdsStayInsideTheGrantedBlocks()
{
    BoardGlobalData *data = BoardGlobalData::getInstance();
    ZoneFrameWrapper *bridge = m_room.bridge();

    // Another participant holds a block before the client asks for one.
    Participant &student = m_room.participant(kStudentUid, 6, "小明");
    QCOMPARE(student.requestAtomicId(0, 1000), 0);
    QVERIFY(m_room.waitFor([&] { return !grantsOf(student).empty(); }));
    const Block studentBlock = grantsOf(student).front();
    QCOMPARE(studentBlock.last - studentBlock.first, 999u);

    // The client's block is to end at the last id there is.
    Zontra::Test::setNextAtomicId(m_room.roomId(), 0, 65535 - 5000 + 1);
    QCOMPARE(data->newObjectId(), quint16(0)); // nothing granted yet

    // The classroom's part: a grant of (first, count) becomes the block (first, limit].
    std::vector<Block> grants;
    bool applyGrants = true;
    QObject receiver;
    connect(bridge, &ZoneFrameWrapper::signal_on_atomic_id_notify, &receiver,
            [&](uint type, uint first, uint count) {
                if (type != 0)
                    return;
                grants.push_back({first, first + count - 1});
                if (applyGrants)
                    data->setObjectIdBaseLimitValue(int(first), int(first + count - 1));
            });
    bridge->RequestBoardObjectIdBlock();
    QVERIFY(m_room.waitFor([&] { return grants.size() == 1; }));
    QCOMPARE(grants.front().first, 60536u);
    QCOMPARE(grants.front().last, 65535u);

    // Draw ids as a busy board would, letting room events in between.
    std::set<uint32_t> handed;
    const auto draw = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const quint16 id = data->newObjectId();
            if (id == 0)
                return false;
            const bool granted = std::any_of(grants.begin(), grants.end(), [&](const Block &b) {
                return id > b.first && id <= b.last; // the first id of a block is its tag
            });
            if (!granted || studentBlock.holds(id) || !handed.insert(id).second) {
                qWarning() << "id" << id << "outside the granted blocks or handed twice";
                return false;
            }
            if (i % 100 == 99)
                m_room.settle();
        }
        return true;
    };
    QVERIFY(draw(4400));
    QCOMPARE(grants.size(), size_t(1)); // plenty left: nothing asked yet
    QVERIFY(draw(599));                 // the last of the first block, and the next in time
    QCOMPARE(*handed.rbegin(), 65535u);
    QCOMPARE(grants.size(), size_t(2));
    const Block second = grants.back();
    QVERIFY(second.last < studentBlock.first || second.first > studentBlock.last);
    QCOMPARE(second.last - second.first, 4999u);

    // The next block took over before the first ran dry; no id ever passed 65535.
    QVERIFY(draw(1000));
    QVERIFY(std::all_of(handed.begin(), handed.end(), [](uint32_t id) { return id <= 65535; }));
    QVERIFY(second.holds(data->newObjectId()));

    // With the following grant held back, the block runs out: 0, and one request only.
    applyGrants = false;
    int zeros = 0;
    for (int i = 0; i < 6000; ++i) {
        const quint16 id = data->newObjectId();
        if (id == 0)
            ++zeros;
        else
            QVERIFY(second.holds(id));
        if (i % 100 == 99)
            m_room.settle();
    }
    QVERIFY(zeros > 0);
    QCOMPARE(data->newObjectId(), quint16(0));
    m_room.settle();
    QCOMPARE(grants.size(), size_t(3));
    const Block third = grants.back();
    QVERIFY(third.last < studentBlock.first || third.first > studentBlock.last);
    QVERIFY(third.last < second.first || third.first > second.last);

    // The grant arrives late: ids flow again from the new block.
    data->setObjectIdBaseLimitValue(int(third.first), int(third.last));
    QCOMPARE(data->newObjectId(), quint16(third.first + 1));
}

QTEST_MAIN(tst_BoardRoom)
