/*
 * Tests the text form of sync commands: the writer ConvertSyncCmdToJson, the reader
 * ConvertJsonToSyncCmd, and the helpers that give commands their channels and keys and read board
 * object records. The sample records go through writer and reader and are compared field by field
 * through Fields, Same and Comparators. Exact texts pin down the writer, and the reader's table
 * states what each input becomes when it is written again. Members that the writer leaves out are
 * checked on the record itself. A new command class needs a sample, a Fields overload, an entry in
 * Comparators and its kind in samplesCoverEveryKind.
 */
#include "SyncCmdSamples.h"

#include "Common/Sync/BoardSyncEvent.h"
#include "Common/Sync/ForeignText.h"
#include "Common/Sync/SyncCmdChannel.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/Sync/SyncKeySpace.h"

#include <QTest>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>

#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <typeindex>

using namespace LS;

namespace LS {
// These operators stand in namespace LS because the comparison of two lists looks for the
// elements' operator by argument-dependent lookup, in the namespace of the element type. In the
// unnamed namespace below they would not be found when Same compares tuples that hold such lists.
bool operator==(const CWBookmarkItem &a, const CWBookmarkItem &b)
{
    return std::tie(a.pos, a.desc) == std::tie(b.pos, b.desc);
}
// A member left out here would go unnoticed when a seat is read back wrongly, as seats are
// compared through this operator alone.
bool operator==(const UserCameraStateItem &a, const UserCameraStateItem &b)
{
    return std::tie(a.uid, a.x, a.y, a.index, a.state, a.width, a.height) ==
           std::tie(b.uid, b.x, b.y, b.index, b.state, b.width, b.height);
}
bool operator==(const PKGroupItem &a, const PKGroupItem &b)
{
    return std::tie(a.id, a.praise_count) == std::tie(b.id, b.praise_count);
}
bool operator==(const BoardShapePoint &a, const BoardShapePoint &b)
{
    return std::tie(a.p, a.x, a.y) == std::tie(b.p, b.x, b.y);
}
} // namespace LS

namespace {

// Every field of every record, for comparing a record with what was read back.
auto Fields(const BaseCmd &c)
{
    // The end of the chain: the other overloads reach this one through their bases, so these three
    // members take part in the comparison of each class.
    return std::make_tuple(c.to_uid, c.ver, c.type);
}
auto Fields(const ChatEvent &c)
{
    // Takes the whole character array, not just the text up to its terminator, so bytes left over
    // behind the message count as a difference too.
    return std::tuple_cat(Fields(static_cast<const BaseCmd &>(c)),
                          std::make_tuple(c.uid, QByteArray(c.msg, sizeof(c.msg))));
}
// Joins the fields of the base with the class's own. A base's overload must stand before those of
// its derived classes: the inner call sees only what is declared above it, and without the exact
// overload it would quietly take the one for BaseCmd and drop the members in between. The tuples
// hold copies, so they do not depend on the record afterwards.
#define LS_FIELDS(Class, Base, ...)                                                                \
    auto Fields(const Class &c)                                                                    \
    {                                                                                              \
        return std::tuple_cat(Fields(static_cast<const Base &>(c)), std::make_tuple(__VA_ARGS__)); \
    }
// In the lines below, c.type of a shape, sticker, answer card or gadget record is the class's own
// member, which hides the command type; the command type comes in through the BaseCmd overload. A
// class listed with no members adds an empty tuple and is compared by its base alone.
LS_FIELDS(HandupCmd, BaseCmd, c.uid)
LS_FIELDS(WindowStateSyncCmd, BaseCmd, c.state)
LS_FIELDS(CWMetaSyncCmd,
          BaseCmd,
          c.cw_id,
          c.cw_zorder,
          c.cw_type,
          c.cw_flags,
          c.uid,
          c.cw_name,
          c.cw_netpath,
          c.cw_ori_url,
          c.cw_conv_url,
          c.cw_package_url,
          c.bookmark)
LS_FIELDS(CWStateSyncCmd, BaseCmd, c.cw_cmd_type, c.cw_id, c.cw_zorder)
LS_FIELDS(MainViewSyncCommand, CWStateSyncCmd, c.pos)
LS_FIELDS(PPTSyncCommand, CWStateSyncCmd, c.step, c.slide, c.flag)
LS_FIELDS(PDFSyncCommand, CWStateSyncCmd, c.page, c.offset)
LS_FIELDS(MediaSyncCommand, CWStateSyncCmd, c.pos, c.flag, c.necessary)
LS_FIELDS(H5CWSyncCommand, CWStateSyncCmd, c.total_page, c.curr_page, c.flag)
LS_FIELDS(BoardSyncEvent, CWStateSyncCmd, c.object_type, c.z, c.page, c.object_id, c.creator_id)
LS_FIELDS(BoardTagSyncEvent, BoardSyncEvent, c.base, c.limit)
LS_FIELDS(BoardTextSyncEvent,
          BoardSyncEvent,
          c.pos_x,
          c.pos_y,
          c.width,
          c.height,
          c.color,
          c.value,
          c.font_size)
LS_FIELDS(
    BoardPictureSyncEvent, BoardSyncEvent, c.pos_x, c.pos_y, c.width, c.height, c.path, c.angle)
LS_FIELDS(BoardShapeSyncEvent, BoardSyncEvent, c.type, c.width, c.style, c.color, c.points)
LS_FIELDS(BoardMultimediaSyncEvent,
          BoardSyncEvent,
          c.key,
          c.pos,
          c.time,
          c.loop,
          c.play,
          c.name,
          c.url,
          c.pos_x,
          c.pos_y)
LS_FIELDS(BoardAudioSyncEvent, BoardMultimediaSyncEvent)
LS_FIELDS(BoardVideoSyncEvent, BoardMultimediaSyncEvent, c.icon)
LS_FIELDS(BoardPlayerSyncEvent, BoardMultimediaSyncEvent, c.mid, c.max, c.width, c.height)
LS_FIELDS(
    BoardStickerSyncEvent, BoardSyncEvent, c.type, c.color, c.width, c.height, c.pos_x, c.pos_y)
LS_FIELDS(CWTotalStateSyncCmd, BaseCmd, c.max_id)
LS_FIELDS(PraiseCmd, BaseCmd, c.uid)
LS_FIELDS(ReportEchoCmd, BaseCmd, c.uid)
LS_FIELDS(UserCameraStateCmd, BaseCmd, c.data)
LS_FIELDS(RotateStageData, BaseCmd, c.is_on, c.time)
LS_FIELDS(PraiseRankingData, BaseCmd)
LS_FIELDS(AnswerCardSyncCmd, BaseCmd, c.options, c.results, c.type)
LS_FIELDS(ScoreSyncCmd, BaseCmd, c.uid, c.user_name, c.item_url)
LS_FIELDS(GadgetDestroyCmd, BaseCmd, c.type)
LS_FIELDS(DiceGadgetPlayCmd, BaseCmd, c.number)
LS_FIELDS(RaceGadgetStartCmd, BaseCmd, c.uid, c.student)
LS_FIELDS(RaceGadgetFinishCmd, BaseCmd, c.uid)
LS_FIELDS(TimerGadgetStartCmd, BaseCmd, c.time)
LS_FIELDS(PPTTriggerSyncCommand, BaseCmd, c.cw_id, c.element_id, c.flag, c.value)
// The base courseware fields are not written.
LS_FIELDS(PPTH5TriggerSyncCommand, BaseCmd, c.cw_cmd_type, c.xpath, c.cw_id, c.slide)
LS_FIELDS(AnswerSheetUserCmd, BaseCmd, c.id, c.page)
LS_FIELDS(AnswerSheetBoardCmd, BaseCmd, c.boardId)
LS_FIELDS(AnswerSheetActionCmd, BaseCmd, c.page, c.action)
// Received only: the writer sends no data for these.
LS_FIELDS(UserAFKStateChangedCmd, BaseCmd)
LS_FIELDS(PKMetaSyncCmd, BaseCmd, c.available, c.groups, c.user_info_length)
LS_FIELDS(UserDeviceAuthorizationStateCmd, BaseCmd)
LS_FIELDS(PreOpenCameraCmd, BaseCmd)
#undef LS_FIELDS

using SameFn = std::function<bool(const BaseCmd &, const BaseCmd &)>;

// Makes a map entry for one class. Inside the comparison the type is known again, so the overload
// of Fields for exactly that class is chosen. A class without its own overload would still compile
// and be compared by its base's fields only.
template<typename T> std::pair<std::type_index, SameFn> Same()
{
    return {typeid(T), [](const BaseCmd &a, const BaseCmd &b) {
                const auto *x = dynamic_cast<const T *>(&a);
                const auto *y = dynamic_cast<const T *>(&b);
                // The casts alone would also accept a class derived from T, so the dynamic types
                // are compared too. The null checks come first, because the pointers are
                // dereferenced last.
                return x && y && typeid(a) == typeid(b) && Fields(*x) == Fields(*y);
            }};
}

// Maps the dynamic type of a record to its comparison. Shape and polyline are one class and share
// an entry, which is why there are 39 entries for 40 samples.
const std::map<std::type_index, SameFn> &Comparators()
{
    // Built on the first call and kept, so later lookups do not copy the functions again.
    static const std::map<std::type_index, SameFn> all = {
        Same<ChatEvent>(),
        Same<HandupCmd>(),
        Same<WindowStateSyncCmd>(),
        Same<CWMetaSyncCmd>(),
        Same<MainViewSyncCommand>(),
        Same<PPTSyncCommand>(),
        Same<PDFSyncCommand>(),
        Same<MediaSyncCommand>(),
        Same<H5CWSyncCommand>(),
        Same<BoardTagSyncEvent>(),
        Same<BoardTextSyncEvent>(),
        Same<BoardPictureSyncEvent>(),
        Same<BoardShapeSyncEvent>(),
        Same<BoardAudioSyncEvent>(),
        Same<BoardVideoSyncEvent>(),
        Same<BoardPlayerSyncEvent>(),
        Same<BoardStickerSyncEvent>(),
        Same<CWTotalStateSyncCmd>(),
        Same<PraiseCmd>(),
        Same<ReportEchoCmd>(),
        Same<UserCameraStateCmd>(),
        Same<RotateStageData>(),
        Same<PraiseRankingData>(),
        Same<AnswerCardSyncCmd>(),
        Same<ScoreSyncCmd>(),
        Same<GadgetDestroyCmd>(),
        Same<DiceGadgetPlayCmd>(),
        Same<RaceGadgetStartCmd>(),
        Same<RaceGadgetFinishCmd>(),
        Same<TimerGadgetStartCmd>(),
        Same<PPTTriggerSyncCommand>(),
        Same<PPTH5TriggerSyncCommand>(),
        Same<AnswerSheetUserCmd>(),
        Same<AnswerSheetBoardCmd>(),
        Same<AnswerSheetActionCmd>(),
        Same<UserAFKStateChangedCmd>(),
        Same<PKMetaSyncCmd>(),
        Same<UserDeviceAuthorizationStateCmd>(),
        Same<PreOpenCameraCmd>(),
    };
    return all;
}

bool SameRecord(const BaseCmd &a, const BaseCmd &b)
{
    const auto it = Comparators().find(typeid(a));
    // The key is the dynamic type of the first record. A class missing from the map gives false
    // even for two equal records, so a sample added without an entry fails the round trip instead
    // of passing unchecked.
    return it != Comparators().end() && it->second(a, b);
}

// Gives a record a name by its kind, for row names and for the coverage test: "2" for a raised
// hand, "5.3" for a slide deck and "5.1.4" for a polyline.
QString SampleName(const BaseCmd &c)
{
    QString name = QString::number(c.type);
    // A board object is a courseware state command as well, so both parts are added for it. The
    // web slide trigger passes this step only and becomes "31.31".
    if (const auto *s = dynamic_cast<const CWStateSyncCmd *>(&c))
        name += QLatin1Char('.') + QString::number(s->cw_cmd_type);
    if (const auto *b = dynamic_cast<const BoardSyncEvent *>(&c))
        name += QLatin1Char('.') + QString::number(b->object_type);
    return name;
}

// Names of every object in `v` must be strictly ascending (byte order).
bool MembersSorted(const rapidjson::Value &v)
{
    // An array has no order of its own to check, but objects inside it must be sorted too.
    if (v.IsArray()) {
        for (auto it = v.Begin(); it != v.End(); ++it) {
            if (!MembersSorted(*it))
                return false;
        }
        return true;
    }
    if (!v.IsObject())
        return true;
    const char *previous = nullptr;
    for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
        // Equal names fail as well as descending ones, so a member written twice is caught here.
        if (previous && qstrcmp(previous, it->name.GetString()) >= 0)
            return false;
        previous = it->name.GetString();
        // Goes down into the member's value, as data and detail are nested objects with an order
        // of their own.
        if (!MembersSorted(it->value))
            return false;
    }
    return true;
}

// Reads a text and writes the record again. What the reader made of odd input can so be stated as
// plain text, with members in one order and missing ones filled in. Text that yields no record
// gives an empty array, which no written record can be.
QByteArray Normalized(const QByteArray &text)
{
    const std::shared_ptr<BaseCmd> cmd = ConvertJsonToSyncCmd(text);
    return cmd ? ConvertSyncCmdToJson(cmd.get()) : QByteArray();
}

// A string member of one kind of record: a fresh record holding it, and the member itself.
struct StringMember
{
    // Must return a record in which the member already exists: for a string inside a list, that
    // means a list with an element in it.
    std::function<std::shared_ptr<BaseCmd>()> make;
    // Returns a reference into the record passed in, so it serves both to set the string before
    // writing and to look at it in the record read back. It is valid only as long as that record
    // lives.
    std::function<QString &(BaseCmd &)> member;
};

// R is deduced from the member pointer, and for an inherited member that is the class declaring
// it. A media name or address therefore needs the class spelled out, as in
// memberOf<BoardAudioSyncEvent>; otherwise a plain BoardMultimediaSyncEvent would be made.
template<typename R> StringMember memberOf(QString R::*member)
{
    // The cast to a reference throws if the record is of another class, so a reader returning the
    // wrong kind cannot pass by accident.
    return {[] { return std::make_shared<R>(); },
            [member](BaseCmd &c) -> QString & { return dynamic_cast<R &>(c).*member; }};
}

// Collects the log lines written while it lives.
class LogLines
{
public:
    // The handler is a plain function without a context pointer, so the lines and the earlier
    // handler are static. Only one object may live at a time: a second one would take this class's
    // handler for the earlier one, and it would stay installed in the end.
    LogLines() { s_previous = qInstallMessageHandler(&LogLines::handle); }
    ~LogLines() { qInstallMessageHandler(s_previous); }
    // Outlives the object, so the lines can be looked at once the earlier handler is back. It also
    // carries over to the next row unless it is cleared.
    static QStringList lines;

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        // Only stores the message and does not pass it on, so these lines do not appear in the
        // test's own output.
        lines << message;
    }
    static QtMessageHandler s_previous;
};
QStringList LogLines::lines;
QtMessageHandler LogLines::s_previous = nullptr;

} // namespace

// The data tables below hold these types in their columns, and Qt needs both declared as meta
// types for that. The macro has to be used outside any namespace.
Q_DECLARE_METATYPE(std::shared_ptr<LS::BaseCmd>)
Q_DECLARE_METATYPE(StringMember)

class tst_SyncCmd : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order given here and finds the table for a test by its
    // name with _data added. Renaming one of a pair alone would leave its test without the rows it
    // fetches.
    void initialValues();
    void samplesCoverEveryKind();
    void roundTrip_data();
    void roundTrip();
    void writerText_data();
    void writerText();
    void writerSurvivesMismatchedRecords();
    void reader_data();
    void reader();
    void readerUnwrittenFields();
    void chatMessageCut_data();
    void chatMessageCut();
    void othersStringsBounded_data();
    void othersStringsBounded();
    void channels();
    void keySpaces();
    void boardObjectIdentity_data();
    void boardObjectIdentity();
    void boardObjectReading_data();
    void boardObjectReading();
};

// Checks what a record holds before anything is set. These values are not what the reader fills in
// for missing members: a fresh slide deck has step -1 and a fresh record version 1, while both
// read as 0 when the text lacks them.
void tst_SyncCmd::initialValues()
{
    const PPTSyncCommand ppt;
    QCOMPARE(std::make_tuple(ppt.step, ppt.slide), std::make_tuple(-1, -1));
    const PKMetaSyncCmd pk;
    // A flag that starts as true is worth pinning down, since samples must set it to false to show
    // that it travels.
    QVERIFY(pk.available);
    QCOMPARE(pk.user_info_length, 7);
    QVERIFY(MediaSyncCommand().necessary);
    QCOMPARE(PPTTriggerSyncCommand().cw_id, -1);

    const PPTH5TriggerSyncCommand h5;
    // The command type and the courseware type are separate members that hold the same number for
    // this class.
    QCOMPARE(h5.BaseCmd::type, 31);
    QCOMPARE(h5.cw_cmd_type, 31);
    QCOMPARE(h5.cw_id, -1);
    // Two members of the same name: the class's own starts at -1, the hidden one of its base at 0.
    // Code working through a base pointer sees the latter.
    QCOMPARE(h5.CWStateSyncCmd::cw_id, 0);

    const BoardShapeSyncEvent shape;
    // The shape has a member called type itself, so the command type needs the qualified name. The
    // object type is narrower than int and is widened to fit the expected tuple.
    QCOMPARE(std::make_tuple(shape.BaseCmd::type, shape.cw_cmd_type, int(shape.object_type)),
             std::make_tuple(5, 1, 3));
    QCOMPARE(std::make_tuple(HandupCmd().to_uid, HandupCmd().ver), std::make_tuple(0u, 1));
    QCOMPARE(ChatEvent().Msg(), QString());
}

// Keeps the sample list and the list of known kinds in step. A kind without a sample is missing on
// one side, and a sample of a kind not listed here is surplus on the other; both fail.
void tst_SyncCmd::samplesCoverEveryKind()
{
    std::set<QString> kinds;
    for (const auto &c : SyncCmdSamples::All())
        kinds.insert(SampleName(*c));
    std::set<QString> expected;
    // Type 5 is absent because its kinds are told apart by two further numbers and added below.
    // Type 31 carries its courseware type in its name, as SampleName gives it.
    for (int type : {1,  2,  3,  4,  6,  7,  8,  9,  10, 11, 12, 13, 20,
                     21, 22, 23, 24, 30, 31, 40, 41, 42, 43, 44, 45, 46})
        expected.insert(type == 31 ? QStringLiteral("31.31") : QString::number(type));
    // Courseware type 1 is left out, as it stands for board objects, which follow with their
    // object type.
    for (int cwCmdType = 2; cwCmdType <= 6; ++cwCmdType)
        expected.insert(QStringLiteral("5.%1").arg(cwCmdType));
    for (int objectType = 0; objectType <= 8; ++objectType)
        expected.insert(QStringLiteral("5.1.%1").arg(objectType));
    // These are 26 plain types, 5 courseware states and 9 board objects, so 40 names in all. As
    // sets drop duplicates, two samples of one kind would not be noticed here.
    QCOMPARE(kinds, expected);
}

// One row for each sample, named by its kind, so a failure tells which record broke.
void tst_SyncCmd::roundTrip_data()
{
    QTest::addColumn<std::shared_ptr<BaseCmd>>("cmd");
    for (const auto &c : SyncCmdSamples::All())
        QTest::newRow(qPrintable(SampleName(*c))) << c;
}

// Checks a written record from both sides: first the text by itself, with a general JSON parser,
// then what the project's reader makes of it.
void tst_SyncCmd::roundTrip()
{
    QFETCH(std::shared_ptr<BaseCmd>, cmd);
    const QByteArray text = ConvertSyncCmdToJson(cmd.get());

    rapidjson::Document doc;
    doc.Parse(text.constData(), size_t(text.size()));
    // Must come before the walk over the members, which needs a parsed document. The text is
    // printed on failure, since the row name gives only the kind.
    QVERIFY2(!doc.HasParseError() && doc.IsObject(), text.constData());
    QVERIFY2(MembersSorted(doc), text.constData());
    rapidjson::StringBuffer compact;
    rapidjson::Writer<rapidjson::StringBuffer> writer(compact);
    // Writing the parsed document again must give the same bytes. That holds only if the text has
    // no spaces and uses the same escapes and number forms as this library's compact writer.
    doc.Accept(writer);
    QCOMPARE(QByteArray(compact.GetString(), int(compact.GetSize())), text);

    const std::shared_ptr<BaseCmd> back = ConvertJsonToSyncCmd(text);
    QVERIFY2(back, text.constData());
    // Compares the records themselves. Comparing texts alone would miss a member that both the
    // writer and the reader forget.
    QVERIFY2(SameRecord(*cmd, *back), text.constData());
    // The text is stable: reading and writing once more changes nothing. This is what lets
    // Normalized serve as the measure in the reader's tests.
    QCOMPARE(ConvertSyncCmdToJson(back.get()), text);
}

// Pins the exact bytes for chosen records. The round trip cannot do that, since a writer and a
// reader changed in the same way would still agree with each other.
void tst_SyncCmd::writerText_data()
{
    QTest::addColumn<std::shared_ptr<BaseCmd>>("cmd");
    QTest::addColumn<QByteArray>("text");

    auto handup = std::make_shared<HandupCmd>();
    handup->uid = 1001;
    // The pointer is converted to the base type because the row takes its type from the argument,
    // and that must match the column declared above.
    QTest::newRow("hand-up") << std::shared_ptr<BaseCmd>(handup)
                             << QByteArray(R"({"data":{"uid":1001},"to_uid":0,"type":2,"ver":1})");

    auto chat = std::make_shared<ChatEvent>();
    chat->uid = 7;
    // The quote, backslash and line break appear escaped in the expected text, while the accented
    // and the Chinese character stay as raw UTF-8 bytes.
    chat->SetMsg(QStringLiteral("h\u00e9 \"x\"\\\n\u4e2d"));
    QTest::newRow("chat") << std::shared_ptr<BaseCmd>(chat)
                          << QByteArray(
                                 "{\"data\":{\"msg\":\"h\xc3\xa9 \\\"x\\\"\\\\\\n\xe4\xb8\xad\","
                                 "\"uid\":7},\"to_uid\":0,\"type\":1,\"ver\":1}");

    auto text = std::make_shared<BoardTextSyncEvent>();
    text->cw_id = 3;
    text->cw_zorder = 4;
    text->z = 5;
    text->page = 1;
    // 0x9234 is 37428, which a signed 16-bit field holds as 37428 - 65536 = -28108. That is the
    // number expected in the text.
    text->object_id = qint16(0x9234);
    text->creator_id = 77;
    text->pos_x = 100;
    text->pos_y = 200;
    text->width = 300;
    text->height = 40;
    // Written as -1. The writer does not check colour codes; the reader is where a code out of
    // range is replaced.
    text->color = qint8(0xFF);
    text->value = QStringLiteral("ab");
    text->font_size = 24;
    QTest::newRow("board text, narrow fields widened with sign")
        << std::shared_ptr<BaseCmd>(text)
        << QByteArray(R"({"data":{"cw_cmd_type":1,"cw_id":3,"cw_zorder":4,"detail":{"color":-1,)"
                      R"("creator_id":77,"font_size":24,"height":40,"object_id":-28108,)"
                      R"("object_type":1,"page":1,"pos_x":100,"pos_y":200,"value":"ab",)"
                      R"("width":300,"z":5}},"to_uid":0,"type":5,"ver":1})");

    // With exactly two points this object type writes them as the members point1 and point2 and
    // has no list of points.
    auto shape = std::make_shared<BoardShapeSyncEvent>();
    shape->type = 2;
    shape->width = 3;
    shape->style = 1;
    shape->color = 6;
    shape->points = {{0, 10, 20}, {0, 30, 40}};
    QTest::newRow("two-point shape")
        << std::shared_ptr<BaseCmd>(shape)
        << QByteArray(R"({"data":{"cw_cmd_type":1,"cw_id":0,"cw_zorder":0,"detail":{"color":6,)"
                      R"("creator_id":0,"object_id":0,"object_type":3,"page":0,)"
                      R"("point1":{"p":0,"x":10,"y":20},"point2":{"p":0,"x":30,"y":40},)"
                      R"("style":1,"type":2,"width":3,"z":0}},"to_uid":0,"type":5,"ver":1})");

    // A copy of the shape above with one point more. The pair form has no place for three points,
    // so neither point member is written and the rest stays as it was.
    auto threePoints = std::make_shared<BoardShapeSyncEvent>(*shape);
    threePoints->points.append({1, 2, 3});
    QTest::newRow("two-point shape holding three points")
        << std::shared_ptr<BaseCmd>(threePoints)
        << QByteArray(R"({"data":{"cw_cmd_type":1,"cw_id":0,"cw_zorder":0,"detail":{"color":6,)"
                      R"("creator_id":0,"object_id":0,"object_type":3,"page":0,)"
                      R"("style":1,"type":2,"width":3,"z":0}},"to_uid":0,"type":5,"ver":1})");

    // An object type that belongs to no class still gets the members common to board objects, but
    // not the tag's own base and limit.
    auto negativeObject = std::make_shared<BoardTagSyncEvent>();
    negativeObject->object_type = -2;
    QTest::newRow("negative object type")
        << std::shared_ptr<BaseCmd>(negativeObject)
        << QByteArray(R"({"data":{"cw_cmd_type":1,"cw_id":0,"cw_zorder":0,"detail":{)"
                      R"("creator_id":0,"object_id":0,"object_type":-2,"page":0,"z":0}},)"
                      R"("to_uid":0,"type":5,"ver":1})");

    auto media = std::make_shared<MediaSyncCommand>();
    media->cw_id = 9;
    media->pos = 1500;
    media->flag = MediaSyncCommand::Seek;
    QTest::newRow("media")
        << std::shared_ptr<BaseCmd>(media)
        << QByteArray(R"({"data":{"cw_cmd_type":5,"cw_id":9,"cw_zorder":0,"detail":{"flag":8,)"
                      R"("necessary":true,"pos":1500}},"to_uid":0,"type":5,"ver":1})");

    // Both members hold the same 32 bits, yet one is written as 4294967295 and the other as -1. A
    // reader has to undo each in its own way.
    auto score = std::make_shared<ScoreSyncCmd>();
    score->to_uid = 0xFFFFFFFFu;
    score->uid = 0xFFFFFFFFu;
    score->user_name = QStringLiteral("Li");
    score->item_url = QStringLiteral("http://127.0.0.1/a.png");
    QTest::newRow("score: uid unsigned, to_uid signed")
        << std::shared_ptr<BaseCmd>(score)
        << QByteArray(R"({"data":{"item_url":"http://127.0.0.1/a.png","uid":4294967295,)"
                      R"("user_name":"Li"},"to_uid":-1,"type":13,"ver":1})");

    auto dice = std::make_shared<DiceGadgetPlayCmd>();
    dice->number = 255;
    QTest::newRow("dice number unsigned")
        << std::shared_ptr<BaseCmd>(dice)
        << QByteArray(R"({"data":{"number":255},"to_uid":0,"type":21,"ver":1})");

    // The 7 in the expected text is the record's initial value, as only the groups are set here.
    auto pk = std::make_shared<PKMetaSyncCmd>();
    pk->groups = {{0, 3}, {1, 5}};
    QTest::newRow("group contest")
        << std::shared_ptr<BaseCmd>(pk)
        << QByteArray(R"({"data":{"available":true,"groups":[{"id":0,"praise_count":3},)"
                      R"({"id":1,"praise_count":5}],"user_info_length":7},"to_uid":0,"type":44,)"
                      R"("ver":1})");

    // The base's cw_id and cw_zorder are set to show that they do not reach the text: it holds 12,
    // the class's own number, and not 8.
    auto h5 = std::make_shared<PPTH5TriggerSyncCommand>();
    h5->CWStateSyncCmd::cw_id = 8;
    h5->cw_zorder = 9;
    h5->xpath = QStringLiteral("/p[1]");
    h5->cw_id = 12;
    h5->slide = 2;
    QTest::newRow("web slide trigger")
        << std::shared_ptr<BaseCmd>(h5)
        << QByteArray(R"({"data":{"cw_id":12,"slide":2,"xpath":"/p[1]"},"to_uid":0,"type":31,)"
                      R"("ver":1})");

    auto afk = std::make_shared<UserAFKStateChangedCmd>();
    afk->uid = 5;
    afk->state = 1;
    QTest::newRow("away state: no data")
        << std::shared_ptr<BaseCmd>(afk)
        << QByteArray(R"({"data":{},"to_uid":0,"type":43,"ver":1})");

    // Already a pointer to the base class, so it needs no conversion. A type unknown to the writer
    // gives empty data and keeps its own number and version.
    auto unknown = std::make_shared<BaseCmd>(99);
    unknown->ver = 2;
    QTest::newRow("unknown type") << unknown
                                  << QByteArray(R"({"data":{},"to_uid":0,"type":99,"ver":2})");
}

void tst_SyncCmd::writerText()
{
    QFETCH(std::shared_ptr<BaseCmd>, cmd);
    QFETCH(QByteArray, text);
    QCOMPARE(ConvertSyncCmdToJson(cmd.get()), text);
}

void tst_SyncCmd::writerSurvivesMismatchedRecords()
{
    // Public fields let a caller change a type; the writer must not treat a record as a
    // class it is not.
    HandupCmd handup;
    // The number of a window description on a record that is none. The data comes out empty, where
    // a cast by number alone would read members the object does not have.
    handup.type = 4;
    QCOMPARE(ConvertSyncCmdToJson(&handup),
             QByteArray(R"({"data":{},"to_uid":0,"type":4,"ver":1})"));

    BoardTagSyncEvent tag;
    // The same one level deeper: the object type names a player, but the record is a tag. The
    // courseware members are still written, as the record does have those, and only the detail is
    // empty.
    tag.object_type = BoardPlayerSyncEvent::kObjectType;
    QCOMPARE(ConvertSyncCmdToJson(&tag),
             QByteArray(R"({"data":{"cw_cmd_type":1,"cw_id":0,"cw_zorder":0,"detail":{}},)"
                        R"("to_uid":0,"type":5,"ver":1})"));

    MainViewSyncCommand view;
    // No courseware state has this number, so there is no detail to write.
    view.cw_cmd_type = 7;
    QCOMPARE(ConvertSyncCmdToJson(&view),
             QByteArray(R"({"data":{"cw_cmd_type":7,"cw_id":0,"cw_zorder":0,"detail":{}},)"
                        R"("to_uid":0,"type":5,"ver":1})"));

    // Null gives the text of an empty record with type 0. The reader refuses that type, so it
    // cannot come back as a command.
    QCOMPARE(ConvertSyncCmdToJson(nullptr),
             QByteArray(R"({"data":{},"to_uid":0,"type":0,"ver":1})"));
}

// Each row pairs a text with the record it becomes when written again. Broken parts are met in
// three ways: a wrong member takes its default, a number out of bounds is moved or reset, and a
// record whose kind or action cannot be told is dropped, which an empty second column stands for.
void tst_SyncCmd::reader_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected"); // the record written again; empty for null

    // Takes C strings, so a zero byte in a text has to be given as a JSON escape. Rows that need
    // bytes put together call newRow themselves.
    const auto row = [](const char *name, const char *text, const char *expected) {
        QTest::newRow(name) << QByteArray(text) << QByteArray(expected);
    };
    row("empty", "", "");
    row("null", "null", "");
    row("array", "[{\"type\":2}]", "");
    row("number", "2", "");
    row("broken", "{\"type\":2", "");
    row("no type", "{}", "");
    row("type as string", R"({"type":"2"})", "");
    row("type fraction", R"({"type":2.5})", "");
    row("type 0", R"({"type":0})", "");
    row("type -1", R"({"type":-1})", "");
    // Numbers from the gaps around the known types: both ends of 14 to 19, 25 to 29 and 32 to 39,
    // and the first one after 46.
    for (int type : {14, 19, 25, 29, 32, 39, 47}) {
        QTest::newRow(qPrintable(QStringLiteral("type %1").arg(type)))
            << QByteArray("{\"type\":") + QByteArray::number(type) + "}" << QByteArray();
    }
    // Missing members read as 0. That includes the version, which would be 1 in a record made by a
    // constructor.
    row("only type", R"({"type":2})", R"({"data":{"uid":0},"to_uid":0,"type":2,"ver":0})");
    // The type given as 2.0 counts as the whole number 2, while 2.5 in a row above is refused.
    row("white space and member order",
        " \n{ \"ver\" : 3 ,\t\"data\" : { \"uid\" : 9 } , \"to_uid\" : 4, \"type\" : 2.0 } ",
        R"({"data":{"uid":9},"to_uid":4,"type":2,"ver":3})");
    // Data of the wrong form is treated as if it were missing, and the record itself is kept.
    row("data not an object", R"({"type":7,"data":[1],"ver":1})",
        R"({"data":{"uid":0},"to_uid":0,"type":7,"ver":1})");

    row("number forms: exponent", R"({"type":7,"data":{"uid":1e2}})",
        R"({"data":{"uid":100},"to_uid":0,"type":7,"ver":0})");
    row("number forms: int32 min", R"({"type":7,"data":{"uid":-2147483648}})",
        R"({"data":{"uid":-2147483648},"to_uid":0,"type":7,"ver":0})");
    // None of these is a whole number within 32 signed bits. Each reads as 0, neither wrapped nor
    // cut: 2147483648 does not become the smallest number, and 1.5 does not become 1.
    for (const char *bad : {"2147483648", "-2147483649", "1.5", "\"3\"", "true", "null", "{}",
                            "18446744073709551615", "1e300"}) {
        QTest::newRow(qPrintable(QStringLiteral("number forms: %1").arg(QLatin1String(bad))))
            << QByteArray("{\"type\":7,\"data\":{\"uid\":") + bad + "}}"
            << QByteArray(R"({"data":{"uid":0},"to_uid":0,"type":7,"ver":0})");
    }
    // An addressee of -1 is kept as 0xFFFFFFFF, which is why it is written as -1 again.
    row("to_uid -1 keeps its bits", R"({"type":7,"to_uid":-1})",
        R"({"data":{"uid":0},"to_uid":-1,"type":7,"ver":0})");
    // Narrow fields wrap instead of falling back to 0. 65537 is 0x10001 and keeps 1 in 16 bits,
    // -32769 becomes 32767, and 384 is 0x180, whose low byte 0x80 reads as -128.
    row("narrow fields keep the low bits",
        R"({"type":5,"data":{"cw_cmd_type":1,"detail":{"object_type":1,"color":5,"page":65537,)"
        R"("width":-32769,"font_size":384}}})",
        R"({"data":{"cw_cmd_type":1,"cw_id":0,"cw_zorder":0,"detail":{"color":5,"creator_id":0,)"
        R"("font_size":-128,"height":0,"object_id":0,"object_type":1,"page":1,"pos_x":0,)"
        R"("pos_y":0,"value":"","width":32767,"z":0}},"to_uid":0,"type":5,"ver":0})");
    // Numbers from others that name a colour, a kind or an action read within their names,
    // and standard coordinates within what drawing them can take.
    const char *textHead = R"({"type":5,"data":{"cw_cmd_type":1,"detail":{"object_type":1,)";
    // Builds the expected text of a board text object in which only the colour and the two
    // coordinates vary, so the rows below show just what they are about.
    const auto text = [](const char *color, const char *x, const char *y) -> QByteArray {
        return QByteArray(
                   R"({"data":{"cw_cmd_type":1,"cw_id":0,"cw_zorder":0,"detail":{"color":)") +
               color +
               R"(,"creator_id":0,"font_size":0,"height":0,"object_id":0,"object_type":1,)"
               R"("page":0,"pos_x":)" +
               x + R"(,"pos_y":)" + y +
               R"(,"value":"","width":0,"z":0}},"to_uid":0,"type":5,"ver":0})";
    };
    QTest::newRow("colour code 255 reads as black")
        << QByteArray(textHead) + R"("color":255}}})" << text("0", "0", "0");
    // The first code past the last valid one, 5. It falls back to 0 and is not held at 5, unlike a
    // coordinate, which moves to the nearest bound.
    QTest::newRow("colour code 6 reads as black")
        << QByteArray(textHead) + R"("color":6}}})" << text("0", "0", "0");
    QTest::newRow("colour code -1 reads as black")
        << QByteArray(textHead) + R"("color":-1}}})" << text("0", "0", "0");
    QTest::newRow("the last colour code stays")
        << QByteArray(textHead) + R"("color":5}}})" << text("5", "0", "0");
    // Coordinates are held within 131072 either way. The next row gives exactly these numbers and
    // shows that the bound itself is allowed.
    QTest::newRow("coordinates at the ends of 32 bits held to the bound")
        << QByteArray(textHead) + R"("pos_x":-2147483648,"pos_y":2147483647}}})"
        << text("0", "-131072", "131072");
    QTest::newRow("coordinates at the bound stay")
        << QByteArray(textHead) + R"("pos_x":-131072,"pos_y":131072}}})"
        << text("0", "-131072", "131072");
    row("picture at the ends of 32 bits",
        R"({"type":5,"data":{"cw_cmd_type":1,"detail":{"object_type":2,"pos_x":2147483647,)"
        R"("pos_y":-2147483648}}})",
        R"({"data":{"cw_cmd_type":1,"cw_id":0,"cw_zorder":0,"detail":{"angle":0,"creator_id":0,)"
        R"("height":0,"object_id":0,"object_type":2,"page":0,"path":"","pos_x":131072,)"
        R"("pos_y":-131072,"width":0,"z":0}},"to_uid":0,"type":5,"ver":0})");
    // The bound applies to each point on its own: 300000 comes down to 131072, while p, which is
    // no coordinate, stays 1.
    row("shape points and colour",
        R"({"type":5,"data":{"cw_cmd_type":1,"detail":{"object_type":4,"color":2147483647,)"
        R"("points":[{"p":1,"x":-2147483648,"y":300000}]}}})",
        R"({"data":{"cw_cmd_type":1,"cw_id":0,"cw_zorder":0,"detail":{"color":0,"creator_id":0,)"
        R"("object_id":0,"object_type":4,"page":0,"points":[{"p":1,"x":-131072,"y":131072}],)"
        R"("style":0,"type":0,"width":0,"z":0}},"to_uid":0,"type":5,"ver":0})");
    row("seat beyond the bound",
        R"({"type":9,"data":{"data":[{"uid":5,"x":2147483647,"y":-2147483648}]}})",
        R"({"data":{"data":[{"height":0,"index":0,"state":0,"uid":5,"width":0,"x":131072,)"
        R"("y":-131072}]},"to_uid":0,"type":9,"ver":0})");
    // The expected text of a window whose members are all empty but for its kind. An unknown kind
    // turns into 0 and the record survives.
    const auto window = [](const char *kind) -> QByteArray {
        return QByteArray(R"({"data":{"bookmark":[],"cw_conv_url":"","cw_flags":0,"cw_id":0,)"
                          R"("cw_name":"","cw_netpath":"","cw_ori_url":"","cw_package_url":"",)"
                          R"("cw_type":)") +
               kind + R"(,"cw_zorder":0,"uid":0},"to_uid":0,"type":4,"ver":0})";
    };
    QTest::newRow("window of kind 255 is of no kind")
        << QByteArray(R"({"type":4,"data":{"cw_type":255}})") << window("0");
    QTest::newRow("window of kind -1 is of no kind")
        << QByteArray(R"({"type":4,"data":{"cw_type":-1}})") << window("0");
    QTest::newRow("window of the last kind")
        << QByteArray(R"({"type":4,"data":{"cw_type":8}})") << window("8");
    // The page has bounds of its own, 0 and 65536, while the offset shares the bound of the
    // coordinates and may be negative.
    row("document page and offset held",
        R"({"type":5,"data":{"cw_cmd_type":4,"detail":{"page":2147483647,"offset":-2147483648}}})",
        R"({"data":{"cw_cmd_type":4,"cw_id":0,"cw_zorder":0,"detail":{"offset":-131072,)"
        R"("page":65536}},"to_uid":0,"type":5,"ver":0})");
    row("document page below the first",
        R"({"type":5,"data":{"cw_cmd_type":4,"detail":{"page":-1,"offset":300}}})",
        R"({"data":{"cw_cmd_type":4,"cw_id":0,"cw_zorder":0,"detail":{"offset":300,"page":0}},)"
        R"("to_uid":0,"type":5,"ver":0})");
    // Here an unknown number costs the whole record. Falling back to a default, as colours do,
    // would close some tool that nobody named.
    row("closing a tool nobody has", R"({"type":20,"data":{"type":3}})", "");
    row("closing a tool of no number", R"({"type":20,"data":{"type":-2147483648}})", "");
    row("closing the dice", R"({"type":20,"data":{"type":5}})",
        R"({"data":{"type":5},"to_uid":0,"type":20,"ver":0})");
    // Actions go up to 2. As with closing a tool, another number drops the record instead of
    // turning into a different action.
    row("answer sheet action beyond checking", R"({"type":42,"data":{"action":3}})", "");
    row("answer sheet action -1", R"({"type":42,"data":{"action":-1}})", "");
    row("answer sheet checking", R"({"type":42,"data":{"action":2,"page":1}})",
        R"({"data":{"action":2,"page":1},"to_uid":0,"type":42,"ver":0})");
    // 300 is 256 + 44, so 44 is left in the byte. The byte is unsigned, so -1 in the next row
    // gives 255.
    row("dice number keeps the low byte", R"({"type":21,"data":{"number":300}})",
        R"({"data":{"number":44},"to_uid":0,"type":21,"ver":0})");
    row("dice number negative", R"({"type":21,"data":{"number":-1}})",
        R"({"data":{"number":255},"to_uid":0,"type":21,"ver":0})");

    // Without a detail the object type reads as 0, which is the tag, so the result is a tag with
    // all its members at 0.
    row("board object without detail", R"({"type":5,"data":{"cw_cmd_type":1}})",
        R"({"data":{"cw_cmd_type":1,"cw_id":0,"cw_zorder":0,"detail":{"base":0,"creator_id":0,)"
        R"("limit":0,"object_id":0,"object_type":0,"page":0,"z":0}},"to_uid":0,"type":5,"ver":0})");
    // Without data the courseware type reads as 0, and no courseware state has that number, so no
    // record is made.
    row("type 5 without data", R"({"type":5})", "");
    row("cw_cmd_type 7", R"({"type":5,"data":{"cw_cmd_type":7}})", "");
    // The number 31 is a courseware type in the web slide trigger, but only under command type 31.
    // Under type 5 it names nothing.
    row("cw_cmd_type 31 under type 5", R"({"type":5,"data":{"cw_cmd_type":31}})", "");
    row("object_type 9", R"({"type":5,"data":{"cw_cmd_type":1,"detail":{"object_type":9}}})", "");
    row("object_type -1", R"({"type":5,"data":{"cw_cmd_type":1,"detail":{"object_type":-1}}})", "");
    // The low byte of 256 is 0, the tag. The row shows that the kind is judged by the full number,
    // before any narrowing.
    row("object_type 256 is not 0",
        R"({"type":5,"data":{"cw_cmd_type":1,"detail":{"object_type":256}}})", "");
    // The detail carries a cw_id of 99, which must not replace the 4 found one level up.
    row("courseware state members read from data, not detail",
        R"({"type":5,"data":{"cw_cmd_type":2,"cw_id":4,"cw_zorder":6,"detail":{"pos":5,)"
        R"("cw_id":99}}})",
        R"({"data":{"cw_cmd_type":2,"cw_id":4,"cw_zorder":6,"detail":{"pos":5}},"to_uid":0,)"
        R"("type":5,"ver":0})");
    // The missing step reads as 0, although a freshly made record of this class has -1.
    row("slide deck without step", R"({"type":5,"data":{"cw_cmd_type":3,"detail":{"slide":2}}})",
        R"({"data":{"cw_cmd_type":3,"cw_id":0,"cw_zorder":0,"detail":{"flag":0,"slide":2,)"
        R"("step":0}},"to_uid":0,"type":5,"ver":0})");
    const char *mediaHead = R"({"type":5,"data":{"cw_cmd_type":5,"detail":{)";
    const char *mediaTrue = R"({"data":{"cw_cmd_type":5,"cw_id":0,"cw_zorder":0,"detail":{)"
                            R"("flag":0,"necessary":true,"pos":0}},"to_uid":0,"type":5,"ver":0})";
    const char *mediaFalse = R"({"data":{"cw_cmd_type":5,"cw_id":0,"cw_zorder":0,"detail":{)"
                             R"("flag":0,"necessary":false,"pos":0}},"to_uid":0,"type":5,)"
                             R"("ver":0})";
    // The one flag here that also takes numbers. False, 0 and 0.0 turn it off. It stays on when it
    // is missing or is a string or null, and for any other number, so -0.5 must not be cut to 0
    // first.
    const std::pair<const char *, const char *> necessary[] = {
        {"", mediaTrue},
        {R"("necessary":false)", mediaFalse},
        {R"("necessary":true)", mediaTrue},
        {R"("necessary":0)", mediaFalse},
        {R"("necessary":0.0)", mediaFalse},
        {R"("necessary":2)", mediaTrue},
        {R"("necessary":-0.5)", mediaTrue},
        {R"("necessary":"false")", mediaTrue},
        {R"("necessary":null)", mediaTrue},
    };
    for (const auto &n : necessary) {
        QTest::newRow(qPrintable(QStringLiteral("media necessary: %1").arg(QLatin1String(n.first))))
            << QByteArray(mediaHead) + n.first + "}}}" << QByteArray(n.second);
    }

    // This object type reads point1 and point2 only: the list of points is ignored, and the
    // missing first point becomes zeros instead of leaving the shape with one point.
    row("two-point shape without points",
        R"({"type":5,"data":{"cw_cmd_type":1,"detail":{"object_type":3,"point2":{"x":5},)"
        R"("points":[{"x":1}]}}})",
        R"({"data":{"cw_cmd_type":1,"cw_id":0,"cw_zorder":0,"detail":{"color":0,"creator_id":0,)"
        R"("object_id":0,"object_type":3,"page":0,"point1":{"p":0,"x":0,"y":0},)"
        R"("point2":{"p":0,"x":5,"y":0},"style":0,"type":0,"width":0,"z":0}},"to_uid":0,)"
        R"("type":5,"ver":0})");
    // The number and the null keep their places as points of zeros, so three elements give three
    // points. Dropping them would shift the points that follow.
    row("polyline points: non-objects count as empty",
        R"({"type":5,"data":{"cw_cmd_type":1,"detail":{"object_type":4,"points":[{"p":1,"x":2,)"
        R"("y":3},7,null]}}})",
        R"({"data":{"cw_cmd_type":1,"cw_id":0,"cw_zorder":0,"detail":{"color":0,"creator_id":0,)"
        R"("object_id":0,"object_type":4,"page":0,"points":[{"p":1,"x":2,"y":3},{"p":0,"x":0,)"
        R"("y":0},{"p":0,"x":0,"y":0}],"style":0,"type":0,"width":0,"z":0}},"to_uid":0,"type":5,)"
        R"("ver":0})");
    row("polyline points not an array",
        R"({"type":5,"data":{"cw_cmd_type":1,"detail":{"object_type":4,"points":{"p":1}}}})",
        R"({"data":{"cw_cmd_type":1,"cw_id":0,"cw_zorder":0,"detail":{"color":0,"creator_id":0,)"
        R"("object_id":0,"object_type":4,"page":0,"points":[],"style":0,"type":0,"width":0,)"
        R"("z":0}},"to_uid":0,"type":5,"ver":0})");
    row("bookmarks: non-objects count as empty",
        R"({"type":4,"data":{"bookmark":[{"pos":3,"desc":"d"},"x"]}})",
        R"({"data":{"bookmark":[{"desc":"d","pos":3},{"desc":"","pos":0}],"cw_conv_url":"",)"
        R"("cw_flags":0,"cw_id":0,"cw_name":"","cw_netpath":"","cw_ori_url":"",)"
        R"("cw_package_url":"","cw_type":0,"cw_zorder":0,"uid":0},"to_uid":0,"type":4,"ver":0})");
    // The seats are a list called data inside the data member, hence the doubled name. The state
    // is not given and reads as 0.
    row("seats lie under data.data",
        R"({"type":9,"data":{"data":[{"uid":5,"x":1,"y":2,"index":3,"width":4,"height":6}]}})",
        R"({"data":{"data":[{"height":6,"index":3,"state":0,"uid":5,"width":4,"x":1,"y":2}]},)"
        R"("to_uid":0,"type":9,"ver":0})");
    // Empty strings hold the places of the wrong options, so the others keep their positions. The
    // results are no list at all and come out empty.
    row("answer card: non-string options are empty",
        R"({"type":12,"data":{"options":["A",1,null],"results":"B","type":1}})",
        R"({"data":{"options":["A","",""],"results":[],"type":1},"to_uid":0,"type":12,"ver":0})");
    // A group without an id gets -1 and not 0, as 0 is a real group in the samples. The missing
    // user_info_length reads as 0, although a fresh record has 7.
    row("group contest defaults",
        R"({"type":44,"data":{"groups":[{"praise_count":2},{"id":1}],"available":1}})",
        R"({"data":{"available":true,"groups":[{"id":-1,"praise_count":2},)"
        R"({"id":1,"praise_count":0}],"user_info_length":0},"to_uid":0,"type":44,"ver":0})");
    row("group contest off", R"({"type":44,"data":{"available":false}})",
        R"({"data":{"available":false,"groups":[],"user_info_length":0},"to_uid":0,"type":44,)"
        R"("ver":0})");
    // Unlike the media flag above, a 1 does not count as true here.
    row("boolean members need booleans", R"({"type":10,"data":{"is_on":1,"time":30}})",
        R"({"data":{"is_on":false,"time":30},"to_uid":0,"type":10,"ver":0})");
    row("string members need strings", R"({"type":30,"data":{"element_id":5,"cw_id":2}})",
        R"({"data":{"cw_id":2,"element_id":"","flag":0,"value":0},"to_uid":0,"type":30,"ver":0})");
    row("praise ranking reads no member", R"({"type":11,"data":{"uid":5}})",
        R"({"data":{},"to_uid":0,"type":11,"ver":0})");
    // A name shows on one line: its zero byte becomes a space.
    row("escaped and non-ASCII strings",
        "{\"type\":13,\"data\":{\"item_url\":\"\\u4e2d\\\"\\u0000x\",\"user_name\":"
        "\"\xe6\x96\x87\\u0000x\"}}",
        "{\"data\":{\"item_url\":\"\xe4\xb8\xad\\\"\\u0000x\",\"uid\":0,\"user_name\":"
        "\"\xe6\x96\x87 x\"},"
        "\"to_uid\":0,\"type\":13,\"ver\":0}");
    // This member takes the numbers of both a signed and an unsigned writer: 2147483648 stays as
    // it is, and -2 becomes 4294967294, the same 32 bits. One past the range, 4294967296, gives 0.
    row("score uid at 2^31 reads back", R"({"type":13,"data":{"uid":2147483648}})",
        R"({"data":{"item_url":"","uid":2147483648,"user_name":""},"to_uid":0,"type":13,"ver":0})");
    row("score uid written signed keeps its bits", R"({"type":13,"data":{"uid":-2}})",
        R"({"data":{"item_url":"","uid":4294967294,"user_name":""},"to_uid":0,"type":13,"ver":0})");
    row("score uid beyond 32 bits", R"({"type":13,"data":{"uid":4294967296}})",
        R"({"data":{"item_url":"","uid":0,"user_name":""},"to_uid":0,"type":13,"ver":0})");
    // In the name, the line break and the line separator together become one space and the
    // character that reverses the writing direction disappears. The address is no text to show and
    // keeps its line break.
    row("window and file names on one line",
        R"({"type":5,"data":{"cw_cmd_type":1,"detail":{"object_type":5,"name":"a\n\u2028b\u202ec",)"
        R"("url":"u\nv"}}})",
        R"({"data":{"cw_cmd_type":1,"cw_id":0,"cw_zorder":0,"detail":{"creator_id":0,"key":0,)"
        R"("loop":false,"name":"a bc","object_id":0,"object_type":5,"page":0,"play":false,)"
        R"("pos":0,"pos_x":0,"pos_y":0,"time":0,"url":"u\nv","z":0}},"to_uid":0,"type":5,)"
        R"("ver":0})");
    QTest::newRow("chat message cut at 255 bytes")
        << QByteArray(QByteArray(R"({"type":1,"data":{"uid":3,"msg":")") + QByteArray(300, 'a') +
                      "\"}}")
        << QByteArray(QByteArray(R"({"data":{"msg":")") + QByteArray(255, 'a') +
                      R"(","uid":3},"to_uid":0,"type":1,"ver":0})");
}

// Every row goes through the same step, so the table alone says what is expected.
void tst_SyncCmd::reader()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(Normalized(text), expected);
}

// Covers members that the writer leaves out or that lie hidden in a base class. Writing the record
// again, as the reader's table does, could not show them, so they are read from the record.
void tst_SyncCmd::readerUnwrittenFields()
{
    auto afk = std::dynamic_pointer_cast<UserAFKStateChangedCmd>(
        ConvertJsonToSyncCmd(R"({"type":43,"data":{"uid":12,"state":1}})"));
    QVERIFY(afk);
    QCOMPARE(std::make_tuple(afk->uid, afk->state), std::make_tuple(12, 1));

    // A plain unsigned member: it takes the full 32 bits, but a negative number gives 0. That
    // differs from the uid of a score, which accepts -2 for its bits.
    const std::pair<const char *, quint32> bits[] = {
        {R"({"type":45,"data":{"state_bits":4294967295}})", 0xFFFFFFFFu},
        {R"({"type":45,"data":{"state_bits":5}})", 5u},
        {R"({"type":45,"data":{"state_bits":-1}})", 0u},
        {R"({"type":45,"data":{"state_bits":4294967296}})", 0u},
        {R"({"type":45})", 0u},
    };
    for (const auto &b : bits) {
        auto auth = std::dynamic_pointer_cast<UserDeviceAuthorizationStateCmd>(
            ConvertJsonToSyncCmd(b.first));
        QVERIFY2(auth, b.first);
        QCOMPARE(auth->state_bits, b.second);
    }

    // The order number and the courseware type in the text are not members this command reads, so
    // the base keeps 0 and 31.
    auto h5 = std::dynamic_pointer_cast<PPTH5TriggerSyncCommand>(ConvertJsonToSyncCmd(
        R"({"type":31,"data":{"cw_id":3,"slide":4,"xpath":"/a","cw_zorder":8,"cw_cmd_type":2}})"));
    QVERIFY(h5);
    QCOMPARE(std::make_tuple(h5->cw_id, h5->slide, h5->xpath),
             std::make_tuple(3, 4, QStringLiteral("/a")));
    QCOMPARE(std::make_tuple(h5->CWStateSyncCmd::cw_id, h5->cw_zorder, h5->cw_cmd_type),
             std::make_tuple(0, 0, 31));

    auto fresh = ConvertJsonToSyncCmd(R"({"type":31})");
    QVERIFY(fresh);
    // A missing cw_id reads as 0, while a record made by its constructor has -1.
    QCOMPARE(std::dynamic_pointer_cast<PPTH5TriggerSyncCommand>(fresh)->cw_id, 0);

    auto echo = ConvertJsonToSyncCmd(R"({"type":8,"to_uid":-1})");
    QVERIFY(echo);
    QCOMPARE(echo->to_uid, 0xFFFFFFFFu);
    // The addressee is read as a signed number. -1 gives all bits set, but the same value written
    // unsigned is out of range and gives 0.
    QCOMPARE(ConvertJsonToSyncCmd(R"({"type":8,"to_uid":4294967295})")->to_uid, 0u);
}

// Gives for each text the number of UTF-8 bytes that must remain. At most 255 bytes fit, and a
// character that would cross that limit is left out whole.
void tst_SyncCmd::chatMessageCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");

    const QString cjk = QString(100, QChar(0x4e2d));             // 3 bytes each
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80"); // 4 bytes, two UTF-16 units
    QTest::newRow("short") << QStringLiteral("hello") << 5;
    QTest::newRow("exactly 255") << QString(255, QLatin1Char('a')) << 255;
    QTest::newRow("ASCII over the limit") << QString(300, QLatin1Char('a')) << 255;
    // 85 characters of three bytes make exactly 255.
    QTest::newRow("three-byte characters fill it") << cjk << 255;
    // One byte and 84 characters make 1 + 252 = 253, and the next character would end at 256.
    QTest::newRow("three-byte character across the limit") << QLatin1Char('a') + cjk << 253;
    QTest::newRow("two-byte character across the limit")
        << QString(254, QLatin1Char('a')) + QChar(0xe9) << 254;
    QString emojis;
    // 70 of them take 280 bytes, enough to pass the limit in both rows below.
    for (int i = 0; i < 70; ++i)
        emojis += emoji;
    // 2 + 63 * 4 = 254, and one more would need 258. With a single letter in front, as in the next
    // row, 253 remain.
    QTest::newRow("four-byte characters") << QStringLiteral("ab") + emojis << 254;
    QTest::newRow("four-byte character across the limit") << QStringLiteral("a") + emojis << 253;
}

void tst_SyncCmd::chatMessageCut()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);

    // The text goes into the JSON unescaped, which works because the rows hold no quotes,
    // backslashes or control characters.
    const QByteArray json =
        QByteArray(R"({"type":1,"data":{"msg":)") + '"' + text.toUtf8() + "\"}}";
    ChatEvent sent;
    sent.SetMsg(text);
    const auto received = std::dynamic_pointer_cast<ChatEvent>(ConvertJsonToSyncCmd(json));
    QVERIFY(received);

    // The same limit must hold on both ways into the array: a message set here and one read from
    // others.
    for (const ChatEvent *chat : {&sent, received.get()}) {
        QCOMPARE(int(qstrnlen(chat->msg, sizeof(chat->msg))), bytes);
        // The rest of the array has to be zero, as Fields compares the array in full.
        QVERIFY(std::all_of(chat->msg + bytes, chat->msg + sizeof(chat->msg),
                            [](char c) { return c == 0; }));
        const QString kept = chat->Msg();
        QVERIFY(text.startsWith(kept));
        // With the check above this shows that the cut fell between two characters. Half a
        // character would decode to a replacement character, which is not part of the text.
        QCOMPARE(kept.toUtf8().size(), bytes); // no replacement character: nothing cut in two
    }
}

// Whatever another member writes into a string of a record, it reads back within what this
// client's own tools write: texts and names cut with an ellipsis, addresses and keys dropped,
// and one log line that gives the length, never the content.
void tst_SyncCmd::othersStringsBounded_data()
{
    QTest::addColumn<StringMember>("member");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");

    const QString text = QString(1 << 20, QChar(0x79d8)); // 3 MB of UTF-8
    // The ellipsis counts towards the bound: bound - 1 characters are kept and it takes the last
    // place, so the result is exactly bound characters long.
    const auto cut = [&text](int bound) -> QString { return text.left(bound - 1) + QChar(0x2026); };
    const QString address = QStringLiteral("http://127.0.0.1/") + QString(20000, QLatin1Char('a'));
    // The string sits in an element of a list, which memberOf cannot point to. The record is
    // therefore made with one bookmark, so that index 0 exists.
    const StringMember bookmark{
        [] {
            auto meta = std::make_shared<CWMetaSyncCmd>();
            meta->bookmark.append({1, QString()});
            return meta;
        },
        [](BaseCmd &c) -> QString & { return dynamic_cast<CWMetaSyncCmd &>(c).bookmark[0].desc; }};
    // Made with one empty option for the same reason.
    const StringMember option{
        [] {
            auto card = std::make_shared<AnswerCardSyncCmd>();
            card->options.append(QString());
            return card;
        },
        [](BaseCmd &c) -> QString & { return dynamic_cast<AnswerCardSyncCmd &>(c).options[0]; }};
    using namespace ForeignText;

    QTest::newRow("text object") << memberOf(&BoardTextSyncEvent::value) << text
                                 << cut(kTextLength);
    // A text of exactly the allowed length passes unchanged, without an ellipsis and without a log
    // line.
    QTest::newRow("text object at its bound")
        << memberOf(&BoardTextSyncEvent::value) << text.left(kTextLength) << text.left(kTextLength);
    QTest::newRow("window name, 10 MB")
        << memberOf(&CWMetaSyncCmd::cw_name) << QString(10 << 20, QLatin1Char('w'))
        << QString(kFileNameLength - 1, QLatin1Char('w')) + QChar(0x2026);
    QTest::newRow("bookmark") << bookmark << text << cut(kTextLength);
    // The class is named because the member is declared in the shared media base.
    QTest::newRow("media name") << memberOf<BoardAudioSyncEvent>(&BoardAudioSyncEvent::name) << text
                                << cut(kFileNameLength);
    QTest::newRow("name in a gift")
        << memberOf(&ScoreSyncCmd::user_name) << text << cut(kNameLength);
    QTest::newRow("window address") << memberOf(&CWMetaSyncCmd::cw_ori_url) << address << QString();
    // The longest address still accepted. One that is too long is dropped and not cut, since a
    // shortened address would name something else.
    QTest::newRow("window address at its bound")
        << memberOf(&CWMetaSyncCmd::cw_conv_url) << address.left(kAddressLength)
        << address.left(kAddressLength);
    QTest::newRow("drive path") << memberOf(&CWMetaSyncCmd::cw_netpath) << address << QString();
    QTest::newRow("media address")
        << memberOf<BoardVideoSyncEvent>(&BoardVideoSyncEvent::url) << address << QString();
    QTest::newRow("picture address")
        << memberOf(&BoardPictureSyncEvent::path) << address << QString();
    QTest::newRow("gift picture") << memberOf(&ScoreSyncCmd::item_url) << address << QString();
    // An element's name is a key to look something up by, so it is dropped like an address,
    // although it is text.
    QTest::newRow("slide element")
        << memberOf(&PPTTriggerSyncCommand::element_id) << text << QString();
    QTest::newRow("page path") << memberOf(&PPTH5TriggerSyncCommand::xpath) << text << QString();
    QTest::newRow("answer card option") << option << text << QString();
}

void tst_SyncCmd::othersStringsBounded()
{
    QFETCH(StringMember, member);
    QFETCH(QString, written);
    QFETCH(QString, read);

    const std::shared_ptr<BaseCmd> record = member.make();
    member.member(*record) = written;
    // The writer puts the string out at full length, so the bounds tested here are the reader's.
    const QByteArray json = ConvertSyncCmdToJson(record.get());
    // The list is static and still holds the lines of the row before.
    LogLines::lines.clear();
    std::shared_ptr<BaseCmd> back;
    {
        // Lives only around the reading, so messages from writing or from the test itself are not
        // counted.
        LogLines log;
        back = ConvertJsonToSyncCmd(json);
    }
    QVERIFY(back);
    QCOMPARE(member.member(*back), read);

    const QStringList lines = LogLines::lines;
    // Nothing was cut or dropped, so nothing may be logged.
    if (read == written) {
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
        return;
    }
    QCOMPARE(lines.size(), 1);
    // The line must name the length in UTF-8 bytes, not in characters: 1048576 characters of three
    // bytes each have to appear as 3145728.
    QVERIFY2(lines.first().contains(QString::number(written.toUtf8().size())),
             qPrintable(lines.first()));
    // The strings that are cut or dropped are far longer than this, so a line holding one of them
    // in full would fail.
    QVERIFY2(lines.first().size() < 200, qPrintable(lines.first().left(200)));
}

void tst_SyncCmd::channels()
{
    // Every type the reader knows has a channel, and no other. A window state and a tool's
    // closing are nothing without the kind or the tool their data names.
    for (int type = -1; type <= 50; ++type) {
        // Asks the reader itself with a bare record, so this test needs no list of types of its
        // own. The range runs past the known types at both ends.
        const bool known =
            ConvertJsonToSyncCmd("{\"type\":" + QByteArray::number(type) + "}") != nullptr;
        // The two exceptions do have a channel, but a bare record of theirs reads as null, as the
        // reader's table shows for a record without data and for a tool that does not exist.
        QCOMPARE(SyncCmdChannelOf(type) != SyncCmdChannel::None,
                 known || type == CWStateSyncCmd::kType || type == GadgetDestroyCmd::kType);
    }
    QCOMPARE(SyncCmdChannelOf(ChatEvent::kType), SyncCmdChannel::ChatMsg);
    QCOMPARE(SyncCmdChannelOf(PPTH5TriggerSyncCommand::kType), SyncCmdChannel::KeyValue);
    QCOMPARE(SyncCmdChannelOf(CWStateSyncCmd::kType), SyncCmdChannel::KeyValue);
    QCOMPARE(SyncCmdChannelOf(PPTTriggerSyncCommand::kType), SyncCmdChannel::CtrlMsg);
    QCOMPARE(SyncCmdChannelOf(UserDeviceAuthorizationStateCmd::kType), SyncCmdChannel::CtrlMsg);
}

void tst_SyncCmd::keySpaces()
{
    using namespace SyncKeySpace;
    QCOMPARE(BoardObjectKey(0x1234), 0x64001234u);
    // The id is negative as a signed number. Only its 16 bits may enter the key: extended with its
    // sign, it would overwrite the part that marks the space.
    QCOMPARE(BoardObjectKey(qint16(0xFFFF)), 0x6400FFFFu);
    // The three answer sheet spaces lie in one range: user number 1000 gives the key of the board
    // and 1001 that of the action. SpaceOf therefore reports the action key as belonging to the
    // user space.
    QCOMPARE(AnswerSheetUserKey(1000), AnswerSheetBoard);
    QCOMPARE(AnswerSheetUserKey(1001), AnswerSheetAction);
    QCOMPARE(SpaceOf(AnswerSheetAction), AnswerSheetUser);
    QCOMPARE(SpaceOf(PKMemberPackageKey(3)), PKMemberPackage);
    QCOMPARE(SpaceOf(CoursewareStateKey(17)), CoursewareState);
    // 17 is 0x11, which stands in the low part of the key, below the space's own number.
    QCOMPARE(CoursewareDescKey(17), 0x01000011u);
}

// Pairs two records for object 101 and says whether the later one may take the earlier one's
// place. The helpers leave members at their initial values unless the row is about them.
void tst_SyncCmd::boardObjectIdentity_data()
{
    QTest::addColumn<QByteArray>("earlier");
    QTest::addColumn<QByteArray>("later");
    QTest::addColumn<bool>("standsFor");

    const auto text = [](qint32 creator, const QString &value) {
        BoardTextSyncEvent record;
        record.cw_id = 2;
        record.object_id = 101;
        record.creator_id = creator;
        record.pos_x = 2000;
        record.value = value;
        return ConvertSyncCmdToJson(&record);
    };
    const auto shape = [](qint32 type, qint32 width) {
        BoardShapeSyncEvent record;
        record.cw_id = 2;
        record.object_id = 101;
        record.type = type;
        record.width = width;
        return ConvertSyncCmdToJson(&record);
    };
    const auto sticker = [](qint8 color, qint32 x) {
        BoardStickerSyncEvent record;
        record.cw_id = 2;
        record.object_id = 101;
        record.color = color;
        record.pos_x = x;
        return ConvertSyncCmdToJson(&record);
    };
    // The audio record names the right object, so its row fails to stand for the earlier one
    // because of its kind. The text record for object 102 is of a fitting kind but does not match
    // the key for 101.
    BoardAudioSyncEvent audio;
    audio.cw_id = 2;
    audio.object_id = 101;
    BoardTextSyncEvent otherObject;
    otherObject.cw_id = 2;
    otherObject.object_id = 102;

    const auto picture = [](const QString &path, qint32 x) {
        BoardPictureSyncEvent record;
        record.cw_id = 2;
        record.object_id = 101;
        record.path = path;
        record.pos_x = x;
        return ConvertSyncCmdToJson(&record);
    };

    QTest::newRow("a text edited") << text(7, "甲") << text(7, "乙") << true;
    // The board takes the creator from the object's first record only.
    QTest::newRow("a text written again by another member")
        << text(7, "甲") << text(8, "乙") << true;
    QTest::newRow("a picture moved") << picture("a.png", 10) << picture("a.png", 20) << true;
    // The board loads the file of the picture's first record only.
    QTest::newRow("a picture of another file")
        << picture("a.png", 10) << picture("b.png", 10) << false;
    // In a shape the width may change without changing the identity, but not the type of shape.
    QTest::newRow("a shape moved") << shape(1, 3) << shape(1, 5) << true;
    QTest::newRow("another shape") << shape(1, 3) << shape(2, 3) << false;
    QTest::newRow("a sticker moved") << sticker(3, 10) << sticker(3, 20) << true;
    QTest::newRow("a sticker of another colour") << sticker(3, 10) << sticker(4, 10) << false;
    QTest::newRow("a text, then a shape") << text(0, "甲") << shape(0, 0) << false;
    QTest::newRow("media act as each record comes")
        << ConvertSyncCmdToJson(&audio) << ConvertSyncCmdToJson(&audio) << false;
    QTest::newRow("a record naming another object")
        << ConvertSyncCmdToJson(&otherObject) << ConvertSyncCmdToJson(&otherObject) << false;
    QTest::newRow("not a record") << QByteArray("{") << QByteArray("{") << false;
}

// What a board keeps of an object's first record: a later record with the same identity
// stands for an earlier one in whole, with what the board takes from the first record only;
// one that is no object's, or names another object than its key's, has none.
void tst_SyncCmd::boardObjectIdentity()
{
    QFETCH(QByteArray, earlier);
    QFETCH(QByteArray, later);
    QFETCH(bool, standsFor);
    const quint32 key = SyncKeySpace::BoardObjectKey(101);
    qint32 firstCreator = -1;
    qint32 secondCreator = -1;
    const QByteArray first = BoardObjectIdentity(key, earlier, &firstCreator);
    const QByteArray second = BoardObjectIdentity(key, later, &secondCreator);
    // Two records without an identity both give an empty array and would compare equal, so the
    // later one must also have one.
    QCOMPARE(!second.isEmpty() && second == first, standsFor);
    if (!standsFor)
        return;
    // In the earlier one's place it carries the earlier one's creator, and otherwise is itself.
    const QByteArray inPlace = BoardObjectRecordWithCreator(later, firstCreator);
    qint32 inPlaceCreator = -1;
    QCOMPARE(BoardObjectIdentity(key, inPlace, &inPlaceCreator), second);
    QCOMPARE(inPlaceCreator, firstCreator);
    // Putting the later record's own creator back must restore it in full, which shows that the
    // exchange touched nothing else.
    QCOMPARE(BoardObjectRecordWithCreator(inPlace, secondCreator),
             ConvertSyncCmdToJson(ConvertJsonToSyncCmd(later).get()));
}

void tst_SyncCmd::boardObjectReading_data()
{
    QTest::addColumn<QByteArray>("text");
    // A text object's record in the shape its writer gives it, with `detail` for its detail's
    // members and `data` for the data's others.
    const auto record = [](const char *detail, const char *data = "\"cw_id\":2,") -> QByteArray {
        // Only puts strings together, so a row can close the detail early and open a second one,
        // or add members that the writer would never produce.
        return QByteArray("{\"data\":{\"cw_cmd_type\":1,") + data + "\"detail\":{" + detail +
               "}},\"type\":5}";
    };
    const char *const plain = "\"creator_id\":7,\"object_id\":101,\"object_type\":1,"
                              "\"value\":\"甲\"";

    QTest::newRow("as written") << record(plain);
    // The line breaks and tabs stand between tokens, where JSON allows them, and even split a
    // member's name from its negative value.
    QTest::newRow("spaces around every member")
        << QByteArray(" {\n \"type\" : 5 , \"data\" : { \"cw_cmd_type\" : 1 , \"cw_id\" : 2 ,"
                      " \"detail\" : {\t\"object_type\" : 1 , \"object_id\" : 101 ,"
                      " \"creator_id\" :\r\n -7 } } } ");
    QTest::newRow("a mark of its encoding first") << QByteArray("\xEF\xBB\xBF") + record(plain);
    // The escape stands for the underscore, so the name is creator_id for a JSON parser, though
    // not for a search through the bytes.
    QTest::newRow("a name written with an escape")
        << record("\"creator\\u005fid\":7,\"object_id\":101,\"object_type\":1");
    // The first member of a name counts, the rest are none of the reading's.
    QTest::newRow("two creators") << record(
        "\"creator_id\":7,\"object_id\":101,\"object_type\":1,\"creator_id\":8");
    QTest::newRow("two details") << record(
        "\"creator_id\":7,\"object_id\":101,\"object_type\":1},"
        "\"detail\":{\"creator_id\":8,\"object_id\":102,\"object_type\":3");
    QTest::newRow("two data") << QByteArray(
                                     "{\"data\":{\"cw_cmd_type\":1,\"cw_id\":2,\"detail\":{") +
                                     plain + "}},\"data\":{\"cw_id\":3},\"type\":5}";
    QTest::newRow("a detail deeper down")
        << record(plain, "\"cw_id\":2,\"other\":{\"detail\":{\"creator_id\":8}},");
    QTest::newRow("the kind after the data") << QByteArray("{\"data\":{\"detail\":{") + plain +
                                                    "},\"cw_id\":2,\"cw_cmd_type\":1}," +
                                                    "\"type\":5}";
    // Values the full reading takes otherwise than as plain whole numbers.
    QTest::newRow("a creator in quotes")
        << record("\"creator_id\":\"7\",\"object_id\":101,\"object_type\":1");
    QTest::newRow("a creator with a fraction")
        << record("\"creator_id\":7.0,\"object_id\":101,\"object_type\":1");
    // 2^32 + 7: keeping the low 32 bits would give 7, whereas the reader's other 32-bit members
    // turn a number out of range into 0.
    QTest::newRow("a creator beyond 32 bits")
        << record("\"creator_id\":4294967303,\"object_id\":101,\"object_type\":1");
    QTest::newRow("no creator") << record("\"object_id\":101,\"object_type\":1");
    QTest::newRow("an id with a fraction")
        << record("\"creator_id\":7,\"object_id\":101.0,\"object_type\":1");
    // 65637 is 65536 + 101, so its low 16 bits give the id in the key.
    QTest::newRow("an id beyond 16 bits")
        << record("\"creator_id\":7,\"object_id\":65637,\"object_type\":1");
    QTest::newRow("a detail that is no object") << record("") + "x";
    QTest::newRow("data that is a list")
        << QByteArray("{\"data\":[{\"cw_cmd_type\":1}],\"type\":5}");
    QTest::newRow("another object's record")
        << record("\"creator_id\":7,\"object_id\":102,\"object_type\":1");
    QTest::newRow("a shape") << record("\"creator_id\":7,\"object_id\":101,\"object_type\":3");
    QTest::newRow("no type") << QByteArray(
                                    "{\"data\":{\"cw_cmd_type\":1,\"cw_id\":2,\"detail\":{") +
                                    plain + "}}}";
    QTest::newRow("something after the record") << record(plain) + " {}";
    // Added as a byte array of length 1, because a C string with only a zero in it would add
    // nothing.
    QTest::newRow("a zero inside") << record(plain) + QByteArray(1, '\0');
}

// However a record is written, the line reads a board object's identity and creator as the
// board reads the record, and the record with another creator reads as the same record with
// that creator.
void tst_SyncCmd::boardObjectReading()
{
    QFETCH(QByteArray, text);
    const quint32 key = SyncKeySpace::BoardObjectKey(101);
    const std::shared_ptr<BaseCmd> read = ConvertJsonToSyncCmd(text);
    // The cast gives null both for a text that yields no record and for a record that is no board
    // object.
    auto *object = dynamic_cast<BoardSyncEvent *>(read.get());
    // Reads the raw text as it stands. The full reader, which the board uses, serves as the
    // measure for it below.
    const BoardObjectReading reading = ReadBoardObjectRecord(key, text);
    const QByteArray asWritten = ConvertSyncCmdToJson(read.get());
    // The expected identity is taken from the record written again in its plain form, so odd
    // spacing or order in the input must make no difference.
    QCOMPARE(reading.identity, object ? BoardObjectIdentity(key, asWritten) : QByteArray());
    // Rows without an identity end here: there is no creator to compare, and for some of them no
    // object either.
    if (reading.identity.isEmpty())
        return;
    QCOMPARE(reading.creator, object->creator_id);
    // Uses the reading made from this same text and a creator number that no row contains, so an
    // exchange that did nothing would be noticed.
    const QByteArray rewritten = BoardObjectRecordWithCreator(text, reading, 30006);
    object->creator_id = 30006;
    // Both sides are written again before comparing, as the rewritten text may keep the spacing
    // and extra members of the input.
    QCOMPARE(ConvertSyncCmdToJson(ConvertJsonToSyncCmd(rewritten).get()),
             ConvertSyncCmdToJson(object));
}

// Runs without a GUI application, as nothing here draws. The include after it is needed because
// the test class with its Q_OBJECT macro is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_SyncCmd)

#include "tst_synccmd.moc"
