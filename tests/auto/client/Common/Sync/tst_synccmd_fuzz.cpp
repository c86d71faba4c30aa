// Feeds the reader random and mutated documents; built with AddressSanitizer. Every result
// must be null or a record of the class its type names that writes and reads back stably.

#include "SyncCmdSamples.h"

#include "Common/Sync/BoardSyncEvent.h"
#include "Common/Sync/SyncCmdJson.h"

#include <QTest>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <map>
#include <random>
#include <typeindex>

using namespace LS;

namespace {

// Builds random and damaged JSON documents from a seeded generator, feeds them to
// ConvertJsonToSyncCmd and stops at the first result that breaks a rule. The Fuzzer's constructor
// turns the sample records into two tables: their JSON texts, used as seeds for mutation, and the
// class expected for each kind of record. For each document the test function calls Next, then the
// reader, then Check. The draws share one generator, so document i depends on the calls before it
// and can be reproduced only by replaying its batch from the start.
constexpr int kBatches = 10;
constexpr int kDocumentsPerBatch = 10000;

// Random documents take their member names, and most of their string values, from this list. A
// field whose name is absent here is reached only through the sample texts that the mutations
// start from. The empty name is a legal JSON key.
const char *const kKeys[] = {
    "type",
    "data",
    "ver",
    "to_uid",
    "detail",
    "cw_cmd_type",
    "object_type",
    "cw_id",
    "cw_zorder",
    "uid",
    "msg",
    "state",
    "bookmark",
    "pos",
    "desc",
    "points",
    "point1",
    "point2",
    "p",
    "x",
    "y",
    "groups",
    "id",
    "praise_count",
    "available",
    "user_info_length",
    "options",
    "results",
    "necessary",
    "state_bits",
    "number",
    "student",
    "color",
    "width",
    "height",
    "page",
    "object_id",
    "z",
    "creator_id",
    "base",
    "limit",
    "value",
    "font_size",
    "path",
    "name",
    "url",
    "icon",
    "max",
    "mid",
    "loop",
    "play",
    "xpath",
    "slide",
    "step",
    "flag",
    "element_id",
    "is_on",
    "time",
    "max_id",
    "index",
    "boardId",
    "action",
    "item_url",
    "user_name",
    "",
};

// The key under which a record's class is looked up: the type number, then the subtype where the
// class has one. A CWStateSyncCmd with type 4 and cw_cmd_type 2 gives "4.2".
QString Kind(const BaseCmd &c)
{
    QString kind = QString::number(c.type);
    if (const auto *s = dynamic_cast<const CWStateSyncCmd *>(&c))
        kind += QLatin1Char('.') + QString::number(s->cw_cmd_type);
    if (const auto *b = dynamic_cast<const BoardSyncEvent *>(&c))
        kind += QLatin1Char('.') + QString::number(b->object_type);
    return kind;
}

class Fuzzer
{
public:
    explicit Fuzzer(quint32 seed) : m_rng(seed)
    {
        for (const auto &c : SyncCmdSamples::All(0)) {
            // emplace keeps the first class for a kind, so a later sample of the same kind adds a
            // seed but does not change the expected class.
            m_classOfKind.emplace(Kind(*c), std::type_index(typeid(*c)));
            m_seeds.push_back(ConvertSyncCmdToJson(c.get()));
        }
    }

    QByteArray Next(int i)
    {
        // Of every ten documents three are random, three have damaged bytes and four have a
        // changed structure; in a batch of 10000 that is 3000, 3000 and 4000.
        switch (i % 10) {
        case 0:
        case 1:
        case 2:
            return RandomDocument();
        case 3:
        case 4:
        case 5:
            return ByteMutation(Seed());
        default:
            return StructureMutation(Seed());
        }
    }

    // Null, or a record of the class its kind names that writes and reads back stably.
    QString Check(const std::shared_ptr<BaseCmd> &cmd) const
    {
        // A refused document is a valid outcome, and an empty string means no fault.
        if (!cmd)
            return QString();
        const QString kind = Kind(*cmd);
        const auto it = m_classOfKind.find(kind);
        // A kind without a sample fails here too, so a record type that the reader learns to build
        // needs a sample in SyncCmdSamples.
        if (it == m_classOfKind.end() || it->second != std::type_index(typeid(*cmd)))
            return QStringLiteral("wrong class for ") + kind;
        if (const auto *s = dynamic_cast<const BoardShapeSyncEvent *>(cmd.get())) {
            if (s->object_type == BoardShapeSyncEvent::kObjectType && s->points.size() != 2)
                return QStringLiteral("two-point shape without two points");
        }
        if (const auto *chat = dynamic_cast<const ChatEvent *>(cmd.get())) {
            // The length is bounded by the array, so a missing terminator shows as a length equal
            // to its size instead of a read past the end. Malformed UTF-8 decodes to replacement
            // characters, so encoding it again gives different bytes.
            const int length = int(qstrnlen(chat->msg, sizeof(chat->msg)));
            const QByteArray msg(chat->msg, length);
            if (length >= int(sizeof(chat->msg)) || QString::fromUtf8(msg).toUtf8() != msg)
                return QStringLiteral("chat message not a terminated UTF-8 text");
        }
        // The first written text is compared with the second, not with the input, because the
        // input may hold unknown members or spellings that the writer does not reproduce.
        const QByteArray text = ConvertSyncCmdToJson(cmd.get());
        const std::shared_ptr<BaseCmd> again = ConvertJsonToSyncCmd(text);
        if (!again || ConvertSyncCmdToJson(again.get()) != text)
            return QStringLiteral("unstable round trip: ") + QString::fromUtf8(text);
        return QString();
    }

private:
    // Gives 0 to n - 1. n must be at least 1, since the distribution's bounds may not be reversed.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    const QByteArray &Seed() { return m_seeds.at(size_t(Below(int(m_seeds.size())))); }

    QByteArray RandomBytes(int maxLength)
    {
        // The length may be 0 and may reach maxLength itself; the loop fills every byte left
        // uninitialized here.
        QByteArray bytes(Below(maxLength + 1), Qt::Uninitialized);
        for (char &b : bytes)
            b = char(Below(256));
        return bytes;
    }

    void RandomNumber(rapidjson::Value &v)
    {
        // Mostly values on either side of integer limits, stored as doubles, so 255 is written as
        // 255.0 and reaches the reader as a floating-point number. The last one is not
        // representable and rounds to 9007199254740992.
        static const double edges[] = {0,
                                       1,
                                       -1,
                                       2,
                                       5,
                                       7,
                                       31,
                                       127,
                                       128,
                                       255,
                                       256,
                                       32767,
                                       32768,
                                       65535,
                                       65536,
                                       2147483647.0,
                                       2147483648.0,
                                       -2147483648.0,
                                       -2147483649.0,
                                       4294967295.0,
                                       4294967296.0,
                                       0.5,
                                       -0.5,
                                       1e300,
                                       -1e300,
                                       9007199254740993.0};
        switch (Below(4)) {
        case 0:
            v.SetDouble(edges[Below(int(std::size(edges)))]);
            break;
        case 1:
            // Small integers from -2 to 47.
            v.SetInt(Below(50) - 2);
            break;
        case 2:
            // Reaches well past 32 bits in both directions, but stays within a signed 64-bit
            // integer.
            v.SetInt64(std::uniform_int_distribution<qint64>(-(1ll << 40), 1ll << 40)(m_rng));
            break;
        default:
            v.SetUint64(std::uniform_int_distribution<quint64>()(m_rng));
            break;
        }
    }

    void RandomValue(rapidjson::Value &v, rapidjson::Document::AllocatorType &a, int depth)
    {
        // Beyond depth 3 the draw stops at 4, which leaves only scalars and ends the recursion.
        // Below that, two of the seven choices are containers, each one level deeper.
        switch (Below(depth > 3 ? 5 : 7)) {
        case 0:
            v.SetNull();
            break;
        case 1:
            v.SetBool(Below(2));
            break;
        case 2:
        case 3: {
            RandomNumber(v);
            break;
        }
        case 4: {
            // One string in four is up to 300 random bytes, which may be malformed UTF-8 or
            // contain zeros. The explicit length keeps those zeros, and the allocator makes a copy
            // that outlives s.
            const QByteArray s =
                Below(4) ? QByteArray(kKeys[Below(int(std::size(kKeys)))]) : RandomBytes(300);
            v.SetString(s.constData(), rapidjson::SizeType(s.size()), a);
            break;
        }
        case 5: {
            v.SetArray();
            for (int n = Below(5); n > 0; --n) {
                rapidjson::Value e;
                RandomValue(e, a, depth + 1);
                v.PushBack(e, a);
            }
            break;
        }
        default:
            RandomObject(v, a, depth + 1);
            break;
        }
    }

    void RandomObject(rapidjson::Value &v, rapidjson::Document::AllocatorType &a, int depth)
    {
        v.SetObject();
        // Up to seven members. Names are not checked for repeats, so an object may hold the same
        // key twice.
        for (int n = Below(8); n > 0; --n) {
            rapidjson::Value key(kKeys[Below(int(std::size(kKeys)))], a);
            rapidjson::Value value;
            RandomValue(value, a, depth);
            v.AddMember(key, value, a);
        }
    }

    static QByteArray Text(const rapidjson::Value &v)
    {
        // The default writer does not validate UTF-8, so malformed bytes in strings go through to
        // the reader unchanged.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        v.Accept(w);
        return QByteArray(buffer.GetString(), int(buffer.GetSize()));
    }

    QByteArray RandomDocument()
    {
        if (Below(200) == 0) { // deep nesting, closed or not
            // Built as text, because RandomValue stops nesting after a few levels. A reader that
            // made one nested call per bracket would need 100000 of them.
            const int depth = 100000;
            QByteArray deep =
                QByteArray(R"({"type":4,"data":{"bookmark":)") + QByteArray(depth, '[');
            if (Below(2))
                deep += QByteArray(depth, ']') + "}}";
            return deep;
        }
        rapidjson::Document doc;
        auto &a = doc.GetAllocator();
        RandomObject(doc, a, 0);
        // A quarter of the documents get no type here, though RandomObject may have given them
        // one. When both did, the document has two.
        if (Below(4)) {
            rapidjson::Value type;
            // Three added types in four are integers from -1 to 48; the others may be any JSON
            // value.
            if (Below(4))
                type.SetInt(Below(50) - 1);
            else
                RandomValue(type, a, 0);
            doc.AddMember("type", type, a);
        }
        if (Below(3)) {
            rapidjson::Value data;
            RandomObject(data, a, 1);
            // Half of the added data objects also get a nested detail object and a cw_cmd_type
            // from -1 to 7, the shape a random draw of names would rarely produce.
            if (Below(2)) {
                rapidjson::Value detail;
                RandomObject(detail, a, 2);
                data.AddMember("detail", detail, a);
                data.AddMember("cw_cmd_type", Below(9) - 1, a);
            }
            doc.AddMember("data", data, a);
        }
        return Text(doc);
    }

    QByteArray ByteMutation(QByteArray text)
    {
        // Makes one to four edits on its own copy of the seed. A removal or truncation can empty
        // the text, and the loop must then stop, as Below(0) has no valid range.
        for (int n = 1 + Below(4); n > 0 && !text.isEmpty(); --n) {
            const int at = Below(text.size());
            switch (Below(6)) {
            case 0:
                text[at] = char(Below(256));
                break;
            case 1:
                // The literal holds 22 characters, so its terminating zero is never drawn.
                text.insert(at, "{}[],:\"\\0123456789-.eE"[Below(22)]);
                break;
            case 2:
                text.remove(at, 1 + Below(8));
                break;
            case 3:
                text.insert(at, text.mid(Below(text.size()), Below(16)));
                break;
            case 4:
                text.truncate(at);
                break;
            default:
                text.insert(at, RandomBytes(4));
                break;
            }
        }
        return text;
    }

    // Lists the value itself first, then everything below it; member names are not listed. The
    // pointers hold only until the tree is changed.
    static void Collect(rapidjson::Value &v, std::vector<rapidjson::Value *> *all)
    {
        all->push_back(&v);
        if (v.IsObject()) {
            for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it)
                Collect(it->value, all);
        } else if (v.IsArray()) {
            for (auto it = v.Begin(); it != v.End(); ++it)
                Collect(*it, all);
        }
    }

    QByteArray StructureMutation(const QByteArray &seed)
    {
        rapidjson::Document doc;
        doc.Parse(seed.constData(), size_t(seed.size()));
        auto &a = doc.GetAllocator();
        for (int n = 1 + Below(3); n > 0; --n) {
            // Collected anew for each edit, because the previous one may have moved or replaced
            // the values pointed to.
            std::vector<rapidjson::Value *> all;
            Collect(doc, &all);
            rapidjson::Value &target = *all.at(size_t(Below(int(all.size()))));
            if (target.IsObject() && target.MemberCount() > 0 && Below(2)) {
                // Drop or add a member.
                if (Below(2)) {
                    // RapidJSON fills the gap with the last member, so a removal can also change
                    // the member order.
                    target.RemoveMember(target.MemberBegin() + Below(int(target.MemberCount())));
                } else {
                    rapidjson::Value key(kKeys[Below(int(std::size(kKeys)))], a);
                    rapidjson::Value value;
                    RandomValue(value, a, 2);
                    target.AddMember(key, value, a);
                }
            } else if (&target != &doc || Below(10) == 0) {
                // The root is replaced in only one of ten such draws, since that discards the
                // whole sample; otherwise the round changes nothing.
                RandomValue(target, a, 2);
            }
        }
        return Text(doc);
    }

    std::mt19937 m_rng;
    std::vector<QByteArray> m_seeds;
    // std::type_index has no default constructor, so this map is used through emplace and find,
    // not operator[].
    std::map<QString, std::type_index> m_classOfKind;
};

} // namespace

class tst_SyncCmdFuzz : public QObject
{
    Q_OBJECT

private slots:
    void randomAndMutatedDocuments_data();
    void randomAndMutatedDocuments();
};

// The documents come in batches of their own seed, so that each batch stays well inside
// the time a test function is given, however busy the machine.
void tst_SyncCmdFuzz::randomAndMutatedDocuments_data()
{
    // The column type must be the one QFETCH names, or the test aborts.
    QTest::addColumn<quint32>("seed");
    for (int batch = 0; batch < kBatches; ++batch)
        QTest::addRow("batch %d", batch) << quint32(20261213 + batch);
}

void tst_SyncCmdFuzz::randomAndMutatedDocuments()
{
    QFETCH(quint32, seed);
    // A new Fuzzer for each row makes a batch run alone produce the same documents as in a full
    // run.
    Fuzzer fuzzer(seed);
    int records = 0;
    for (int i = 0; i < kDocumentsPerBatch; ++i) {
        const QByteArray text = fuzzer.Next(i);
        const std::shared_ptr<BaseCmd> cmd = ConvertJsonToSyncCmd(text);
        const QString fault = fuzzer.Check(cmd);
        // Percent-encoding makes arbitrary bytes printable but fills the text with sequences such
        // as %20, which arg() could take for placeholders. Passing the fault and the text in one
        // call substitutes both in a single pass.
        if (!fault.isEmpty())
            QFAIL(
                qPrintable(QStringLiteral("document %1 (seed %2): %3\n%4")
                               .arg(i)
                               .arg(seed)
                               .arg(fault, QString::fromUtf8(text.toPercentEncoding("{}[]:,\"")))));
        records += cmd ? 1 : 0;
    }
    // With 10000 documents, at least 2001 must have been read as records.
    qInfo("%d of %d documents read as records", records, kDocumentsPerBatch);
    // The generators must reach the record paths, not only the parser's error paths.
    QVERIFY(records > kDocumentsPerBatch / 5);
}

QTEST_GUILESS_MAIN(tst_SyncCmdFuzz)

#include "tst_synccmd_fuzz.moc"
