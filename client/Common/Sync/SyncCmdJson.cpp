/*
 * Turns sync commands into compact JSON text and back, and works out which whiteboard object a
 * stored record describes. Writing goes from the envelope to the command's data and, for
 * courseware states, to a nested detail; each step picks its members by a type number and checks
 * the class before touching fields. Reading parses the text, looks members up with defaults and
 * limits, and builds the command class that the type number names. Board records are first tried
 * with a streaming reader that builds no command, and fall back to the full reading when that one
 * is unsure. A per-thread flag silences the log line about overlong strings while a record is
 * merely peeked at.
 */
#include "Common/Sync/SyncCmdJson.h"

#include "Common/Sync/BoardSyncEvent.h"
#include "Common/Sync/ForeignText.h"

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <QDebug>

#include <cmath>
#include <cstring>
#include <limits>

namespace LS {

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;
using JsonValue = rapidjson::Value;

// The type numbers are ordinary fields, so they can disagree with the object's real class. The
// checked cast gives null in that case, and callers must test it before using the result.
template<typename T> const T *As(const BaseCmd &cmd)
{
    return dynamic_cast<const T *>(&cmd);
}

// Members are written by hand in ascending order of their names, which the text form
// requires; keys are literals, so their length is known at compile time.
template<size_t N> void Key(JsonWriter &w, const char (&key)[N])
{
    // N counts the literal's terminating zero, so the name is one shorter: "uid" is a char[4] and
    // is written with length 3.
    w.Key(key, N - 1);
}

// Writes the name and its value as a pair, because rapidjson's writer expects one value after each
// key. Code that leaves a member out must therefore skip both, as the two-point shape does.
template<size_t N> void Int(JsonWriter &w, const char (&key)[N], qint32 value)
{
    Key(w, key);
    w.Int(value);
}

template<size_t N> void Uint(JsonWriter &w, const char (&key)[N], quint32 value)
{
    Key(w, key);
    w.Uint(value);
}

template<size_t N> void Bool(JsonWriter &w, const char (&key)[N], bool value)
{
    Key(w, key);
    w.Bool(value);
}

void StringValue(JsonWriter &w, const QString &value)
{
    // The length is passed along in bytes, so a zero character inside the text does not end it
    // early. The writer copies the bytes into its buffer, so this temporary array may go away
    // afterwards.
    const QByteArray utf8 = value.toUtf8();
    w.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
}

template<size_t N> void String(JsonWriter &w, const char (&key)[N], const QString &value)
{
    Key(w, key);
    StringValue(w, value);
}

void WritePoint(JsonWriter &w, const BoardShapePoint &point)
{
    w.StartObject();
    Int(w, "p", point.p);
    Int(w, "x", point.x);
    Int(w, "y", point.y);
    w.EndObject();
}

// The members every board object has, split where the others sort in between.
void BoardCreator(JsonWriter &w, const BoardSyncEvent &b)
{
    Int(w, "creator_id", b.creator_id);
}

// These three sort directly after one another, so they can be written together. Members such as
// "height" or "limit" go before the call, and "path", "points" or "pos_x" go after it.
void BoardIdTypePage(JsonWriter &w, const BoardSyncEvent &b)
{
    Int(w, "object_id", b.object_id);
    Int(w, "object_type", b.object_type);
    Int(w, "page", b.page);
}

void BoardZ(JsonWriter &w, const BoardSyncEvent &b)
{
    Int(w, "z", b.z);
}

// Holds the media members that sort before "object_id"; MultimediaTail holds those that sort after
// "page". A caller puts BoardIdTypePage between the two to keep the names ascending.
void MultimediaHead(JsonWriter &w, const BoardMultimediaSyncEvent &m)
{
    Int(w, "key", m.key);
    Bool(w, "loop", m.loop);
    String(w, "name", m.name);
}

void MultimediaTail(JsonWriter &w, const BoardMultimediaSyncEvent &m)
{
    Bool(w, "play", m.play);
    Int(w, "pos", m.pos);
    Int(w, "pos_x", m.pos_x);
    Int(w, "pos_y", m.pos_y);
    Int(w, "time", m.time);
    String(w, "url", m.url);
}

// A record whose class does not match its object type gets no member at all.
void WriteBoardObject(JsonWriter &w, const BoardSyncEvent &b)
{
    switch (b.object_type) {
    case BoardTagSyncEvent::kObjectType: {
        const auto *t = As<BoardTagSyncEvent>(b);
        // Returning here, rather than leaving the switch, also skips the z member written after
        // it. The caller still closes the surrounding object, so the result is an empty detail and
        // remains valid JSON.
        if (!t)
            return;
        Int(w, "base", t->base);
        BoardCreator(w, b);
        Int(w, "limit", t->limit);
        BoardIdTypePage(w, b);
        break;
    }
    case BoardTextSyncEvent::kObjectType: {
        const auto *t = As<BoardTextSyncEvent>(b);
        if (!t)
            return;
        Int(w, "color", t->color);
        BoardCreator(w, b);
        Int(w, "font_size", t->font_size);
        Int(w, "height", t->height);
        BoardIdTypePage(w, b);
        Int(w, "pos_x", t->pos_x);
        Int(w, "pos_y", t->pos_y);
        String(w, "value", t->value);
        Int(w, "width", t->width);
        break;
    }
    case BoardPictureSyncEvent::kObjectType: {
        const auto *p = As<BoardPictureSyncEvent>(b);
        if (!p)
            return;
        Int(w, "angle", p->angle);
        BoardCreator(w, b);
        Int(w, "height", p->height);
        BoardIdTypePage(w, b);
        String(w, "path", p->path);
        Int(w, "pos_x", p->pos_x);
        Int(w, "pos_y", p->pos_y);
        Int(w, "width", p->width);
        break;
    }
    case BoardShapeSyncEvent::kObjectType:
    case BoardShapeSyncEvent::kPolylineObjectType: {
        const auto *s = As<BoardShapeSyncEvent>(b);
        if (!s)
            return;
        Int(w, "color", s->color);
        BoardCreator(w, b);
        BoardIdTypePage(w, b);
        if (b.object_type == BoardShapeSyncEvent::kObjectType) {
            // The two-point form names its points singly, so it needs exactly two. With any other
            // count both names are left out, and ReadBoardObject then fills in two points from
            // absent members.
            if (s->points.size() == 2) {
                Key(w, "point1");
                WritePoint(w, s->points.at(0));
                Key(w, "point2");
                WritePoint(w, s->points.at(1));
            }
        } else {
            // The polyline form takes any number of points; with none it still writes an empty
            // array.
            Key(w, "points");
            w.StartArray();
            for (const BoardShapePoint &point : s->points)
                WritePoint(w, point);
            w.EndArray();
        }
        Int(w, "style", s->style);
        Int(w, "type", s->type);
        Int(w, "width", s->width);
        break;
    }
    case BoardAudioSyncEvent::kObjectType: {
        const auto *a = As<BoardAudioSyncEvent>(b);
        if (!a)
            return;
        BoardCreator(w, b);
        MultimediaHead(w, *a);
        BoardIdTypePage(w, b);
        MultimediaTail(w, *a);
        break;
    }
    case BoardVideoSyncEvent::kObjectType: {
        const auto *v = As<BoardVideoSyncEvent>(b);
        if (!v)
            return;
        BoardCreator(w, b);
        // "icon" sorts between "creator_id" and "key", so it has to come before the shared media
        // head.
        String(w, "icon", v->icon);
        MultimediaHead(w, *v);
        BoardIdTypePage(w, b);
        MultimediaTail(w, *v);
        break;
    }
    case BoardPlayerSyncEvent::kObjectType: {
        const auto *p = As<BoardPlayerSyncEvent>(b);
        if (!p)
            return;
        BoardCreator(w, b);
        Int(w, "height", p->height);
        // The player writes the head members itself instead of calling MultimediaHead, because
        // "max" and "mid" sort between "loop" and "name".
        Int(w, "key", p->key);
        Bool(w, "loop", p->loop);
        Bool(w, "max", p->max);
        Int(w, "mid", p->mid);
        String(w, "name", p->name);
        BoardIdTypePage(w, b);
        MultimediaTail(w, *p);
        Int(w, "width", p->width);
        break;
    }
    case BoardStickerSyncEvent::kObjectType: {
        const auto *s = As<BoardStickerSyncEvent>(b);
        if (!s)
            return;
        Int(w, "color", s->color);
        BoardCreator(w, b);
        Int(w, "height", s->height);
        BoardIdTypePage(w, b);
        Int(w, "pos_x", s->pos_x);
        Int(w, "pos_y", s->pos_y);
        Int(w, "type", s->type);
        Int(w, "width", s->width);
        break;
    }
    default:
        // An unknown (or negative) object type carries the common members only.
        BoardCreator(w, b);
        BoardIdTypePage(w, b);
        break;
    }
    // "z" sorts after the names written in the cases above, so one call after the switch serves
    // them all.
    BoardZ(w, b);
}

// Chooses the members by cw_cmd_type and confirms the class with a cast. An unknown number or a
// class that does not match adds nothing, which leaves the detail as an empty object.
void WriteDetailMembers(JsonWriter &w, const CWStateSyncCmd &c)
{
    switch (c.cw_cmd_type) {
    case BoardSyncEvent::kCWCmdType:
        if (const auto *b = As<BoardSyncEvent>(c))
            WriteBoardObject(w, *b);
        break;
    case MainViewSyncCommand::kCWCmdType:
        if (const auto *m = As<MainViewSyncCommand>(c))
            Int(w, "pos", m->pos);
        break;
    case PPTSyncCommand::kCWCmdType:
        if (const auto *p = As<PPTSyncCommand>(c)) {
            Int(w, "flag", p->flag);
            Int(w, "slide", p->slide);
            Int(w, "step", p->step);
        }
        break;
    case PDFSyncCommand::kCWCmdType:
        if (const auto *p = As<PDFSyncCommand>(c)) {
            Int(w, "offset", p->offset);
            Int(w, "page", p->page);
        }
        break;
    case MediaSyncCommand::kCWCmdType:
        if (const auto *m = As<MediaSyncCommand>(c)) {
            Int(w, "flag", m->flag);
            Bool(w, "necessary", m->necessary);
            Int(w, "pos", m->pos);
        }
        break;
    case H5CWSyncCommand::kCWCmdType:
        if (const auto *h = As<H5CWSyncCommand>(c)) {
            Int(w, "curr_page", h->curr_page);
            Int(w, "flag", h->flag);
            Int(w, "total_page", h->total_page);
        }
        break;
    default:
        break;
    }
}

// The braces are written here, outside the choice of members, so that "detail" has a value even
// when WriteDetailMembers finds nothing to write.
void WriteDetail(JsonWriter &w, const CWStateSyncCmd &c)
{
    w.StartObject();
    WriteDetailMembers(w, c);
    w.EndObject();
}

// Writes the value of the envelope's "data" key. The object is opened before the switch and closed
// after it, so a command whose class does not match its type yields {} and the envelope stays well
// formed. A member added to a case must be placed by its name's sort order, not by its order in
// the class.
void WriteData(JsonWriter &w, const BaseCmd &cmd)
{
    w.StartObject();
    switch (cmd.type) {
    case ChatEvent::kType:
        if (const auto *c = As<ChatEvent>(cmd)) {
            String(w, "msg", c->Msg());
            Int(w, "uid", c->uid);
        }
        break;
    case HandupCmd::kType:
        if (const auto *c = As<HandupCmd>(cmd))
            Int(w, "uid", c->uid);
        break;
    case PraiseCmd::kType:
        if (const auto *c = As<PraiseCmd>(cmd))
            Int(w, "uid", c->uid);
        break;
    case ReportEchoCmd::kType:
        if (const auto *c = As<ReportEchoCmd>(cmd))
            Int(w, "uid", c->uid);
        break;
    case RaceGadgetFinishCmd::kType:
        if (const auto *c = As<RaceGadgetFinishCmd>(cmd))
            Int(w, "uid", c->uid);
        break;
    case WindowStateSyncCmd::kType:
        if (const auto *c = As<WindowStateSyncCmd>(cmd))
            Int(w, "state", c->state);
        break;
    case CWMetaSyncCmd::kType:
        if (const auto *c = As<CWMetaSyncCmd>(cmd)) {
            Key(w, "bookmark");
            w.StartArray();
            for (const CWBookmarkItem &item : c->bookmark) {
                w.StartObject();
                String(w, "desc", item.desc);
                Int(w, "pos", item.pos);
                w.EndObject();
            }
            w.EndArray();
            String(w, "cw_conv_url", c->cw_conv_url);
            Int(w, "cw_flags", c->cw_flags);
            Int(w, "cw_id", c->cw_id);
            String(w, "cw_name", c->cw_name);
            String(w, "cw_netpath", c->cw_netpath);
            String(w, "cw_ori_url", c->cw_ori_url);
            String(w, "cw_package_url", c->cw_package_url);
            Int(w, "cw_type", c->cw_type);
            Int(w, "cw_zorder", c->cw_zorder);
            Int(w, "uid", c->uid);
        }
        break;
    case CWStateSyncCmd::kType:
        if (const auto *c = As<CWStateSyncCmd>(cmd)) {
            Int(w, "cw_cmd_type", c->cw_cmd_type);
            Int(w, "cw_id", c->cw_id);
            Int(w, "cw_zorder", c->cw_zorder);
            Key(w, "detail");
            WriteDetail(w, *c);
        }
        break;
    case CWTotalStateSyncCmd::kType:
        if (const auto *c = As<CWTotalStateSyncCmd>(cmd))
            Int(w, "max_id", c->max_id);
        break;
    case UserCameraStateCmd::kType:
        if (const auto *c = As<UserCameraStateCmd>(cmd)) {
            // This array is itself called "data" and lies inside the envelope's data object, so
            // the text reads "data":{"data":[...]}. ReadCommand looks for it at the same depth.
            Key(w, "data");
            w.StartArray();
            for (const UserCameraStateItem &item : c->data) {
                w.StartObject();
                Int(w, "height", item.height);
                Int(w, "index", item.index);
                Int(w, "state", item.state);
                Int(w, "uid", item.uid);
                Int(w, "width", item.width);
                Int(w, "x", item.x);
                Int(w, "y", item.y);
                w.EndObject();
            }
            w.EndArray();
        }
        break;
    case RotateStageData::kType:
        if (const auto *c = As<RotateStageData>(cmd)) {
            Bool(w, "is_on", c->is_on);
            Int(w, "time", c->time);
        }
        break;
    case AnswerCardSyncCmd::kType:
        if (const auto *c = As<AnswerCardSyncCmd>(cmd)) {
            Key(w, "options");
            w.StartArray();
            for (const QString &option : c->options)
                StringValue(w, option);
            w.EndArray();
            Key(w, "results");
            w.StartArray();
            for (const QString &result : c->results)
                StringValue(w, result);
            w.EndArray();
            Int(w, "type", c->type);
        }
        break;
    case ScoreSyncCmd::kType:
        if (const auto *c = As<ScoreSyncCmd>(cmd)) {
            String(w, "item_url", c->item_url);
            // This uid is unsigned, unlike the others here. Written signed, 4294967295 would come
            // out as -1; as it stands it is written as 4294967295.
            Uint(w, "uid", c->uid);
            String(w, "user_name", c->user_name);
        }
        break;
    case GadgetDestroyCmd::kType:
        if (const auto *c = As<GadgetDestroyCmd>(cmd))
            Int(w, "type", c->type);
        break;
    case DiceGadgetPlayCmd::kType:
        if (const auto *c = As<DiceGadgetPlayCmd>(cmd))
            Int(w, "number", c->number);
        break;
    case RaceGadgetStartCmd::kType:
        if (const auto *c = As<RaceGadgetStartCmd>(cmd)) {
            Int(w, "student", c->student);
            Int(w, "uid", c->uid);
        }
        break;
    case TimerGadgetStartCmd::kType:
        if (const auto *c = As<TimerGadgetStartCmd>(cmd))
            Int(w, "time", c->time);
        break;
    case PPTTriggerSyncCommand::kType:
        if (const auto *c = As<PPTTriggerSyncCommand>(cmd)) {
            Int(w, "cw_id", c->cw_id);
            String(w, "element_id", c->element_id);
            Int(w, "flag", c->flag);
            Int(w, "value", c->value);
        }
        break;
    case PPTH5TriggerSyncCommand::kType:
        if (const auto *c = As<PPTH5TriggerSyncCommand>(cmd)) {
            Int(w, "cw_id", c->cw_id);
            Int(w, "slide", c->slide);
            String(w, "xpath", c->xpath);
        }
        break;
    case AnswerSheetUserCmd::kType:
        if (const auto *c = As<AnswerSheetUserCmd>(cmd)) {
            Int(w, "id", c->id);
            Int(w, "page", c->page);
        }
        break;
    case AnswerSheetBoardCmd::kType:
        if (const auto *c = As<AnswerSheetBoardCmd>(cmd))
            Int(w, "boardId", c->boardId);
        break;
    case AnswerSheetActionCmd::kType:
        if (const auto *c = As<AnswerSheetActionCmd>(cmd)) {
            Int(w, "action", c->action);
            Int(w, "page", c->page);
        }
        break;
    case PKMetaSyncCmd::kType:
        if (const auto *c = As<PKMetaSyncCmd>(cmd)) {
            Bool(w, "available", c->available);
            Key(w, "groups");
            w.StartArray();
            for (const PKGroupItem &group : c->groups) {
                w.StartObject();
                Int(w, "id", group.id);
                Int(w, "praise_count", group.praise_count);
                w.EndObject();
            }
            w.EndArray();
            Int(w, "user_info_length", c->user_info_length);
        }
        break;
    default:
        // Types 11, 43, 45, 46 and unknown types carry no data; this client never sends
        // 43 and 45.
        break;
    }
    w.EndObject();
}

// Set while a record is only looked at (PeekJsonSyncCmd).
thread_local bool t_peeking = false;

// What a string member of a record may hold, from what this client's own tools write, and
// what becomes of a longer one: texts and names are cut with an ellipsis; addresses, keys and
// the answer card's letters are dropped (cut, they would name something else); a member whose
// record has a bound of its own in bytes is only kept from being decoded whole.
struct Bound
{
    // The order matters: StringOf uses these values as indexes into its table of log words, so a
    // new or moved entry needs the same change there.
    enum Overflow { Cut, Drop, Keep };
    // Counted in QString's UTF-16 units for Cut and Drop, but in bytes of the record's UTF-8 for
    // Keep.
    int length;
    Overflow overflow;
    bool oneLine;
};

// Board text and bookmark descriptions may span several lines, so line breaks are kept, whereas
// kFileName and kName are brought to one line.
const Bound kText{ForeignText::kTextLength, Bound::Cut, false};
const Bound kFileName{ForeignText::kFileNameLength, Bound::Cut, true};
// A window's name is kept as written within its bound: the room echoes this client's own
// record, which must come back unchanged; the window puts it on one line where it shows it.
const Bound kWindowName{ForeignText::kFileNameLength, Bound::Cut, false};
const Bound kName{ForeignText::kNameLength, Bound::Cut, true};
const Bound kLabel{ForeignText::kLabelLength, Bound::Drop, false};
const Bound kAddress{ForeignText::kAddressLength, Bound::Drop, false};
const Bound kKey{ForeignText::kKeyLength, Bound::Drop, false};
// The one bound here that counts bytes, because it takes the chat command's own byte limit.
const Bound kChatBody{ChatEvent::kMaxMsgBytes, Bound::Keep, false};

// Pages of a document from others: far beyond any document, and few enough that a page's
// place in pixels stays well inside an int.
constexpr qint32 kPageLimit = 1 << 16;

// Praises a contest's team may hold.
constexpr qint32 kPraiseLimit = 1 << 24;

// Reads the members of one JSON object with the defaults of the wire format: a member of
// the wrong kind reads as if it were absent.
class Members
{
public:
    // A null pointer or a value that is not an object is replaced by a shared empty object.
    // Lookups can then be chained, as in data.Object("detail").Int("page"), with no test at each
    // step: a missing detail simply gives the defaults.
    explicit Members(const JsonValue *value)
        : m_object(value && value->IsObject() ? *value : EmptyObject())
    {
    }

    // FindMember returns the first member of that name, so the first of two duplicates counts.
    // PlainTextObjectReader keeps the same rule and has to change together with this one.
    const JsonValue *Find(const char *key) const
    {
        const auto it = m_object.FindMember(key);
        return it == m_object.MemberEnd() ? nullptr : &it->value;
    }

    Members Object(const char *key) const { return Members(Find(key)); }

    // A whole JSON number within the signed 32-bit range, or the default.
    qint32 Int(const char *key, qint32 def = 0) const
    {
        // The range is checked before narrowing, so a number too large does not wrap: 2147483648
        // gives the default, and so does 3.5, while 3.0 gives 3.
        qint64 value = 0;
        return WholeNumber(Find(key), std::numeric_limits<qint32>::min(),
                           std::numeric_limits<qint32>::max(), &value)
                   ? qint32(value)
                   : def;
    }

    // A standard coordinate, held within the bound every drawing of it stays inside.
    qint32 Coordinate(const char *key) const { return boundedStandardCoordinate(Int(key)); }

    // A colour code of a stroke or object; any other number is black's code.
    qint32 ColorCode(const char *key) const { return knownColorCode(Int(key)); }

    // The caller sets the lowest number accepted. With the signed 32-bit minimum, -1 is taken and
    // becomes 4294967295 by the cast; with 0 as the minimum, -1 is refused and the result is 0.
    quint32 Uint(const char *key, qint64 min) const
    {
        qint64 value = 0;
        return WholeNumber(Find(key), min, std::numeric_limits<quint32>::max(), &value)
                   ? quint32(value)
                   : 0;
    }

    // Numbers do not count as booleans here, so a member written as 1 gives the default. Where
    // numbers must be accepted, as for "necessary", the caller examines the value itself.
    bool Bool(const char *key, bool def = false) const
    {
        const JsonValue *v = Find(key);
        return v && v->IsBool() ? v->GetBool() : def;
    }

    QString String(const char *key, const Bound &bound) const
    {
        return StringOf(Find(key), key, bound);
    }

    // An absent member or one that is not an array leads to no calls. Elements are handed over
    // whatever their kind, so a callback that wraps one in Members gets an item full of defaults
    // for, say, a bare number.
    template<typename F> void ForEach(const char *key, F &&f) const
    {
        const JsonValue *v = Find(key);
        if (!v || !v->IsArray())
            return;
        for (auto it = v->Begin(); it != v->End(); ++it)
            f(*it);
    }

    // A string of the record within its bound; beyond it, what the bound says, with one log
    // line that gives the length, never the content.
    static QString StringOf(const JsonValue *v, const char *key, const Bound &bound)
    {
        if (!v || !v->IsString())
            return QString();
        // This is the length in bytes, which can exceed the number of characters: ten characters
        // of three bytes each give 30.
        const qsizetype size = qsizetype(v->GetStringLength());
        bool whole = true;
        QString text = ForeignText::decodeBounded(v->GetString(), size, bound.length, &whole);
        // Lines are joined before the length is judged, and also for text that is within its
        // bound.
        if (bound.oneLine)
            text = ForeignText::oneLine(text);
        // Keep compares the raw byte length, the others the decoded text. Ten characters of three
        // bytes each therefore fit a bound of 10 under Cut or Drop, but their 30 bytes exceed a
        // bound of 10 under Keep.
        const bool within = bound.overflow == Bound::Keep ? size <= bound.length
                                                          : whole && text.size() <= bound.length;
        if (within)
            return text;
        static const char *const outcome[] = {"cut", "dropped", "cut"};
        // Peeking skips just the message. The text is bounded in the same way, so a peeked command
        // holds the same strings as one read normally.
        if (!t_peeking)
            qWarning().nospace() << "sync record: \"" << key << "\" of " << size << " bytes "
                                 << outcome[bound.overflow] << " to its bound of " << bound.length;
        switch (bound.overflow) {
        case Bound::Cut:
            return ForeignText::cut(text, bound.length);
        case Bound::Drop:
            return QString();
        // Nothing more is cut here: the text goes back as the bounded decoding left it, and the
        // command's own byte limit is left to the command.
        case Bound::Keep:
            break;
        }
        return text;
    }

private:
    // One object that lasts for the whole program, so that a Members built from nothing can hold a
    // reference to it safely beyond its constructor.
    static const JsonValue &EmptyObject()
    {
        static const JsonValue empty(rapidjson::kObjectType);
        return empty;
    }

    // Accepts a number that has no fraction and lies between min and max, both included. On
    // refusal *out is left untouched, so callers look at it solely after a true result. Text such
    // as 1e2 is parsed as a double and is accepted as 100.
    static bool WholeNumber(const JsonValue *v, qint64 min, qint64 max, qint64 *out)
    {
        if (!v || !v->IsNumber())
            return false;
        if (v->IsInt64()) {
            const qint64 i = v->GetInt64();
            if (i < min || i > max)
                return false;
            *out = i;
            return true;
        }
        if (!v->IsDouble()) // an unsigned 64-bit value beyond every range we take
            return false;
        const double d = v->GetDouble();
        // The comparison is written as a negated "inside the range", so NaN is refused as well. It
        // must come before the cast below, since converting a double outside the target's range is
        // undefined. The limits passed in are 32-bit values, which a double holds exactly.
        if (!(d >= double(min) && d <= double(max)) || std::trunc(d) != d)
            return false;
        *out = qint64(d);
        return true;
    }

    // A reference, not a copy: the parsed document must outlive each Members made from it.
    // ConvertJsonToSyncCmd keeps the document alive until the command has been built.
    const JsonValue &m_object;
};

BoardShapePoint ReadPoint(const Members &m)
{
    BoardShapePoint point;
    point.p = m.Int("p");
    point.x = m.Coordinate("x");
    point.y = m.Coordinate("y");
    return point;
}

// Fills the members shared by audio, video and player objects. The order of reading is free here,
// since lookups go by name; the sorted order matters when writing.
void ReadMultimedia(const Members &d, BoardMultimediaSyncEvent *m)
{
    m->key = d.Int("key");
    m->pos = d.Int("pos");
    m->time = d.Int("time");
    m->loop = d.Bool("loop");
    m->play = d.Bool("play");
    m->name = d.String("name", kFileName);
    m->url = d.String("url", kAddress);
    m->pos_x = d.Coordinate("pos_x");
    m->pos_y = d.Coordinate("pos_y");
}

// Builds the class that belongs to the object type, then fills the common members once at the end.
// An unknown type gives null, so unlike the writer, which still puts out the common members, the
// reader drops such a record altogether.
std::shared_ptr<BoardSyncEvent> ReadBoardObject(const Members &d)
{
    const qint32 objectType = d.Int("object_type");
    std::shared_ptr<BoardSyncEvent> object;
    switch (objectType) {
    case BoardTagSyncEvent::kObjectType: {
        auto t = std::make_shared<BoardTagSyncEvent>();
        t->base = d.Int("base");
        t->limit = d.Int("limit");
        object = t;
        break;
    }
    case BoardTextSyncEvent::kObjectType: {
        auto t = std::make_shared<BoardTextSyncEvent>();
        t->pos_x = d.Coordinate("pos_x");
        t->pos_y = d.Coordinate("pos_y");
        t->width = qint16(d.Int("width"));
        t->height = qint16(d.Int("height"));
        t->color = qint8(d.ColorCode("color"));
        t->value = d.String("value", kText);
        t->font_size = qint8(d.Int("font_size"));
        object = t;
        break;
    }
    case BoardPictureSyncEvent::kObjectType: {
        auto p = std::make_shared<BoardPictureSyncEvent>();
        p->pos_x = d.Coordinate("pos_x");
        p->pos_y = d.Coordinate("pos_y");
        p->width = qint16(d.Int("width"));
        p->height = qint16(d.Int("height"));
        p->path = d.String("path", kAddress);
        p->angle = d.Int("angle");
        object = p;
        break;
    }
    case BoardShapeSyncEvent::kObjectType:
    case BoardShapeSyncEvent::kPolylineObjectType: {
        auto s = std::make_shared<BoardShapeSyncEvent>();
        // One class serves both the two-point shape and the polyline, so the type from the record
        // must be stored. WriteBoardObject and ObjectIdentity both branch on it later.
        s->object_type = qint8(objectType);
        s->type = d.Int("type");
        s->width = d.Int("width");
        s->style = d.Int("style");
        s->color = d.ColorCode("color");
        if (objectType == BoardShapeSyncEvent::kObjectType) {
            // Two points are added even if the record lacks them, because an absent point reads as
            // one made of defaults. A two-point shape that was read thus meets the writer's
            // condition of exactly two points.
            s->points.append(ReadPoint(d.Object("point1")));
            s->points.append(ReadPoint(d.Object("point2")));
        } else {
            d.ForEach("points",
                      [&s](const JsonValue &e) { s->points.append(ReadPoint(Members(&e))); });
        }
        object = s;
        break;
    }
    case BoardAudioSyncEvent::kObjectType: {
        auto a = std::make_shared<BoardAudioSyncEvent>();
        ReadMultimedia(d, a.get());
        object = a;
        break;
    }
    case BoardVideoSyncEvent::kObjectType: {
        auto v = std::make_shared<BoardVideoSyncEvent>();
        ReadMultimedia(d, v.get());
        v->icon = d.String("icon", kAddress);
        object = v;
        break;
    }
    case BoardPlayerSyncEvent::kObjectType: {
        auto p = std::make_shared<BoardPlayerSyncEvent>();
        ReadMultimedia(d, p.get());
        p->mid = d.Int("mid");
        p->max = d.Bool("max");
        p->width = qint16(d.Int("width"));
        p->height = qint16(d.Int("height"));
        object = p;
        break;
    }
    case BoardStickerSyncEvent::kObjectType: {
        auto s = std::make_shared<BoardStickerSyncEvent>();
        s->type = d.Int("type");
        s->color = qint8(d.ColorCode("color"));
        s->width = qint16(d.Int("width"));
        s->height = qint16(d.Int("height"));
        s->pos_x = d.Coordinate("pos_x");
        s->pos_y = d.Coordinate("pos_y");
        object = s;
        break;
    }
    default:
        return nullptr;
    }
    object->creator_id = d.Int("creator_id");
    // Keeps the low 16 bits, so 65537 becomes 1. ReadTextObjectPlainly narrows the same way, and
    // the comparison with the record's key also uses 16 bits; the three have to agree.
    object->object_id = qint16(d.Int("object_id"));
    object->z = d.Int("z");
    object->page = qint16(d.Int("page"));
    return object;
}

// Two levels are involved: cw_cmd_type, cw_id and cw_zorder come from data, while the members of
// the particular state come from its detail. A missing detail does not reject the record; its
// members take their defaults.
std::shared_ptr<CWStateSyncCmd> ReadCoursewareState(const Members &data)
{
    const Members d = data.Object("detail");
    std::shared_ptr<CWStateSyncCmd> state;
    switch (data.Int("cw_cmd_type")) {
    case BoardSyncEvent::kCWCmdType:
        // This can be null for an unknown object type, which is why the state is tested again
        // after the switch.
        state = ReadBoardObject(d);
        break;
    case MainViewSyncCommand::kCWCmdType: {
        auto m = std::make_shared<MainViewSyncCommand>();
        m->pos = d.Int("pos");
        state = m;
        break;
    }
    case PPTSyncCommand::kCWCmdType: {
        auto p = std::make_shared<PPTSyncCommand>();
        p->step = d.Int("step");
        p->slide = d.Int("slide");
        p->flag = d.Int("flag");
        state = p;
        break;
    }
    case PDFSyncCommand::kCWCmdType: {
        auto p = std::make_shared<PDFSyncCommand>();
        // A document's place in pixels is its page times the page's height plus the offset.
        p->page = qBound(0, d.Int("page"), kPageLimit);
        p->offset = boundedStandardCoordinate(d.Int("offset"));
        state = p;
        break;
    }
    case MediaSyncCommand::kCWCmdType: {
        auto m = std::make_shared<MediaSyncCommand>();
        m->pos = d.Int("pos");
        m->flag = d.Int("flag");
        // Older senders write the flag as a number.
        const JsonValue *necessary = d.Find("necessary");
        // Unlike Members::Bool, this accepts numbers and falls back to true: 0 gives false, 1
        // gives true, and an absent member or a string gives true.
        if (necessary && necessary->IsBool())
            m->necessary = necessary->GetBool();
        else if (necessary && necessary->IsNumber())
            m->necessary = necessary->GetDouble() != 0;
        else
            m->necessary = true;
        state = m;
        break;
    }
    case H5CWSyncCommand::kCWCmdType: {
        auto h = std::make_shared<H5CWSyncCommand>();
        h->total_page = d.Int("total_page");
        h->curr_page = d.Int("curr_page");
        h->flag = d.Int("flag");
        state = h;
        break;
    }
    default:
        return nullptr;
    }
    if (!state)
        return nullptr;
    state->cw_id = data.Int("cw_id");
    state->cw_zorder = data.Int("cw_zorder");
    return state;
}

// Serves the commands whose data is read for a uid alone. T needs a default constructor and a uid
// that takes a qint32.
template<typename T> std::shared_ptr<T> ReadUid(const Members &data)
{
    auto c = std::make_shared<T>();
    c->uid = data.Int("uid");
    return c;
}

// Creates the command for a type number from its data object; the envelope's to_uid and ver are
// filled in by the caller. Null means that there is no command to act on: the type has no case
// here, or its case refuses the value, as with a gadget that is not a tool. Most other odd values
// become defaults or are held within limits, and the command is kept.
std::shared_ptr<BaseCmd> ReadCommand(qint32 type, const Members &data)
{
    switch (type) {
    case ChatEvent::kType: {
        auto c = std::make_shared<ChatEvent>();
        c->uid = data.Int("uid");
        c->SetMsg(data.String("msg", kChatBody));
        return c;
    }
    case HandupCmd::kType:
        return ReadUid<HandupCmd>(data);
    case WindowStateSyncCmd::kType: {
        auto c = std::make_shared<WindowStateSyncCmd>();
        c->state = data.Int("state");
        return c;
    }
    case CWMetaSyncCmd::kType: {
        auto c = std::make_shared<CWMetaSyncCmd>();
        c->cw_id = data.Int("cw_id");
        c->cw_zorder = data.Int("cw_zorder");
        c->cw_type = data.Int("cw_type");
        // A kind outside the known range becomes kind 0 and the window is kept. This differs from
        // a gadget or an answer sheet action out of range, where the whole command is refused.
        if (c->cw_type < 0 || c->cw_type >= CWMetaSyncCmd::kKinds)
            c->cw_type = 0;
        c->cw_flags = data.Int("cw_flags");
        c->uid = data.Int("uid");
        c->cw_name = data.String("cw_name", kWindowName);
        c->cw_netpath = data.String("cw_netpath", kAddress);
        c->cw_ori_url = data.String("cw_ori_url", kAddress);
        c->cw_conv_url = data.String("cw_conv_url", kAddress);
        c->cw_package_url = data.String("cw_package_url", kAddress);
        data.ForEach("bookmark", [&c](const JsonValue &e) {
            const Members m(&e);
            c->bookmark.append({m.Int("pos"), m.String("desc", kText)});
        });
        return c;
    }
    case CWStateSyncCmd::kType:
        return ReadCoursewareState(data);
    case CWTotalStateSyncCmd::kType: {
        auto c = std::make_shared<CWTotalStateSyncCmd>();
        c->max_id = data.Int("max_id");
        return c;
    }
    case PraiseCmd::kType:
        return ReadUid<PraiseCmd>(data);
    case ReportEchoCmd::kType:
        return ReadUid<ReportEchoCmd>(data);
    case UserCameraStateCmd::kType: {
        auto c = std::make_shared<UserCameraStateCmd>();
        data.ForEach("data", [&c](const JsonValue &e) {
            const Members m(&e);
            UserCameraStateItem item;
            item.uid = m.Int("uid");
            item.x = m.Coordinate("x");
            item.y = m.Coordinate("y");
            item.index = m.Int("index");
            item.state = m.Int("state");
            item.width = m.Int("width");
            item.height = m.Int("height");
            c->data.append(item);
        });
        return c;
    }
    case RotateStageData::kType: {
        auto c = std::make_shared<RotateStageData>();
        c->is_on = data.Bool("is_on");
        c->time = data.Int("time");
        return c;
    }
    case PraiseRankingData::kType:
        return std::make_shared<PraiseRankingData>();
    case AnswerCardSyncCmd::kType: {
        auto c = std::make_shared<AnswerCardSyncCmd>();
        // Each element adds one entry, even if it is not a string or is too long, in which case
        // the entry is empty. The later options therefore keep their positions.
        data.ForEach("options", [&c](const JsonValue &e) {
            c->options.append(Members::StringOf(&e, "options", kLabel));
        });
        data.ForEach("results", [&c](const JsonValue &e) {
            c->results.append(Members::StringOf(&e, "results", kLabel));
        });
        c->type = data.Int("type");
        return c;
    }
    case ScoreSyncCmd::kType: {
        auto c = std::make_shared<ScoreSyncCmd>();
        // Written unsigned; a signed form from other writers keeps its 32 bits.
        c->uid = data.Uint("uid", std::numeric_limits<qint32>::min());
        c->user_name = data.String("user_name", kName);
        c->item_url = data.String("item_url", kAddress);
        return c;
    }
    case GadgetDestroyCmd::kType: {
        auto c = std::make_shared<GadgetDestroyCmd>();
        c->type = data.Int("type");
        // Closing a tool nobody has is no command.
        return GadgetDestroyCmd::isTool(c->type) ? c : nullptr;
    }
    case DiceGadgetPlayCmd::kType: {
        auto c = std::make_shared<DiceGadgetPlayCmd>();
        c->number = quint8(data.Int("number"));
        return c;
    }
    case RaceGadgetStartCmd::kType: {
        auto c = std::make_shared<RaceGadgetStartCmd>();
        c->uid = data.Int("uid");
        c->student = quint8(data.Int("student"));
        return c;
    }
    case RaceGadgetFinishCmd::kType:
        return ReadUid<RaceGadgetFinishCmd>(data);
    case TimerGadgetStartCmd::kType: {
        auto c = std::make_shared<TimerGadgetStartCmd>();
        c->time = data.Int("time");
        return c;
    }
    case PPTTriggerSyncCommand::kType: {
        auto c = std::make_shared<PPTTriggerSyncCommand>();
        c->cw_id = data.Int("cw_id");
        c->element_id = data.String("element_id", kKey);
        c->flag = data.Int("flag");
        c->value = data.Int("value");
        return c;
    }
    case PPTH5TriggerSyncCommand::kType: {
        auto c = std::make_shared<PPTH5TriggerSyncCommand>();
        c->xpath = data.String("xpath", kKey);
        c->cw_id = data.Int("cw_id");
        c->slide = data.Int("slide");
        return c;
    }
    case AnswerSheetUserCmd::kType: {
        auto c = std::make_shared<AnswerSheetUserCmd>();
        c->id = data.Int("id");
        c->page = data.Int("page");
        return c;
    }
    case AnswerSheetBoardCmd::kType: {
        auto c = std::make_shared<AnswerSheetBoardCmd>();
        c->boardId = data.Int("boardId");
        return c;
    }
    case AnswerSheetActionCmd::kType: {
        auto c = std::make_shared<AnswerSheetActionCmd>();
        c->page = data.Int("page");
        c->action = data.Int("action");
        return c->action >= 0 && c->action < AnswerSheetActionCmd::kActions ? c : nullptr;
    }
    case UserAFKStateChangedCmd::kType: {
        auto c = std::make_shared<UserAFKStateChangedCmd>();
        c->uid = data.Int("uid");
        c->state = data.Int("state");
        return c;
    }
    case PKMetaSyncCmd::kType: {
        auto c = std::make_shared<PKMetaSyncCmd>();
        // Counts as true when the member is absent or not a boolean, whereas the other booleans
        // read through Members::Bool default to false.
        c->available = data.Bool("available", true);
        c->user_info_length = data.Int("user_info_length");
        // A team without a usable id gets -1, which keeps it apart from a team with id 0. The
        // praise count is held between 0 and 16777216, so -5 becomes 0.
        data.ForEach("groups", [&c](const JsonValue &e) {
            const Members m(&e);
            // A team's praises size its bar: far beyond any class, and room to add to them.
            c->groups.append({m.Int("id", -1), qBound(0, m.Int("praise_count"), kPraiseLimit)});
        });
        return c;
    }
    case UserDeviceAuthorizationStateCmd::kType: {
        auto c = std::make_shared<UserDeviceAuthorizationStateCmd>();
        // The minimum of 0 means that a negative number sets no bits at all, rather than being
        // reinterpreted as a large pattern.
        c->state_bits = data.Uint("state_bits", 0);
        return c;
    }
    case PreOpenCameraCmd::kType:
        return std::make_shared<PreOpenCameraCmd>();
    default:
        return nullptr;
    }
}

} // namespace

// Writes the envelope, whose own names are in ascending order too: data, to_uid, type, ver. The
// type decides what data holds, so it must match the object's class. A null command is written as
// a default BaseCmd, not as empty text.
QByteArray ConvertSyncCmdToJson(const BaseCmd *cmd)
{
    static const BaseCmd empty;
    const BaseCmd &c = cmd ? *cmd : empty;

    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    Key(w, "data");
    WriteData(w, c);
    // The unsigned id is written in signed form, so 4294967295 goes out as -1. Reading takes it
    // with Int and casts it back to the same 32 bits; written unsigned, it would exceed Int's
    // range and read as 0.
    Int(w, "to_uid", qint32(c.to_uid));
    Int(w, "type", c.type);
    Int(w, "ver", c.ver);
    w.EndObject();
    // The explicit size is used and the bytes are copied, because the buffer ends with this
    // function.
    return QByteArray(buffer.GetString(), int(buffer.GetSize()));
}

// Returns null for text that does not parse, for a top value that is not an object, for a missing
// type and for a type or value that ReadCommand refuses. The command holds its own decoded strings
// and numbers, so nothing in it refers to the document once this returns.
std::shared_ptr<BaseCmd> ConvertJsonToSyncCmd(const QByteArray &text)
{
    rapidjson::Document doc;
    // Iterative parsing keeps deeply nested input from exhausting the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.constData(), size_t(text.size()));
    if (doc.HasParseError() || !doc.IsObject())
        return nullptr;
    const Members top(&doc);
    // Int would read a missing type as 0, so presence is tested separately. A type of the wrong
    // kind passes this test and is then read as 0.
    if (!top.Find("type"))
        return nullptr;
    std::shared_ptr<BaseCmd> cmd = ReadCommand(top.Int("type"), top.Object("data"));
    if (!cmd)
        return nullptr;
    cmd->to_uid = quint32(top.Int("to_uid"));
    cmd->ver = top.Int("ver");
    return cmd;
}

// Reads just as ConvertJsonToSyncCmd does, with the log about overlong strings switched off. The
// flag belongs to the thread, so readings on other threads still log. It is set back to false
// rather than to its earlier value, so peeks must not be nested.
std::shared_ptr<BaseCmd> PeekJsonSyncCmd(const QByteArray &text)
{
    t_peeking = true;
    std::shared_ptr<BaseCmd> cmd = ConvertJsonToSyncCmd(text);
    t_peeking = false;
    return cmd;
}

namespace {

// Joins the numbers with spaces so that neighbours cannot run together: 1 and 23 give "1 23",
// while 12 and 3 give "12 3". The plain and the full reading both build on this form, so the same
// text object gets the same bytes either way. The id is signed here, so 65535 appears as -1.
QByteArray ObjectIdentity(qint32 cwId, qint32 objectType, qint16 objectId)
{
    return QByteArray::number(cwId) + ' ' + QByteArray::number(objectType) + ' ' +
           QByteArray::number(objectId);
}

// Extends the common identity with what else tells two objects of the same number apart, for
// example a shape's type. The static casts rely on object_type matching the class, which holds for
// objects that come from ReadBoardObject; do not pass one whose type was set by hand.
QByteArray ObjectIdentity(const BoardSyncEvent &object)
{
    const QByteArray identity = ObjectIdentity(object.cw_id, object.object_type, object.object_id);
    switch (object.object_type) {
    case BoardTextSyncEvent::kObjectType:
        return identity;
    case BoardPictureSyncEvent::kObjectType:
        // A picture loads the file of its first record.
        return identity + ' ' + static_cast<const BoardPictureSyncEvent &>(object).path.toUtf8();
    case BoardShapeSyncEvent::kObjectType:
    case BoardShapeSyncEvent::kPolylineObjectType:
        return identity + ' ' +
               QByteArray::number(static_cast<const BoardShapeSyncEvent &>(object).type);
    case BoardStickerSyncEvent::kObjectType: {
        // Both the type and the colour are part of a sticker's identity, so a record with the same
        // id but another colour counts as a different object.
        const auto &sticker = static_cast<const BoardStickerSyncEvent &>(object);
        return identity + ' ' + QByteArray::number(sticker.type) + ' ' +
               QByteArray::number(sticker.color);
    }
    default:
        // An empty result means that objects of this type have no identity. ReadBoardObjectRecord
        // tests for it and then keeps no record in its reading.
        return {};
    }
}

// Reads what names a text object in a record without building it, taking the first member of
// each name as the full reading does. It stops, unsure, where the full reading would take a
// value otherwise than as a whole number or an object (a string, a fraction, a number beyond
// 32 bits): that reading then decides.
class PlainTextObjectReader
    : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, PlainTextObjectReader>
{
public:
    using Stream = rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream>;
    // These values index m_seen, m_values and the name table in fieldOf, so the table must list
    // its names in this order. None comes last because it also gives the number of fields.
    enum Field { Type, Data, CmdType, CwId, Detail, ObjectType, ObjectId, Creator, None };

    // The stream must be the very one being parsed, since its position is read during the parse to
    // find where the creator's number ends.
    explicit PlainTextObjectReader(const Stream &stream) : m_stream(stream) {}

    // Every other value, which the fields read take for none of theirs.
    bool Default() { return m_pending == None; }
    bool Int(int value) { return number(value); }
    // rapidjson reports non-negative numbers here and negative ones through Int. A value above
    // 2147483647 is no qint32, so it stops the parse if a wanted field was waiting for it and is
    // passed over otherwise.
    bool Uint(unsigned value)
    {
        return value <= unsigned(std::numeric_limits<qint32>::max()) ? number(qint32(value))
                                                                     : Default();
    }
    bool Key(const char *name, rapidjson::SizeType length, bool)
    {
        m_pending = None;
        // Names count only directly inside an object on the path. In {"data":{"x":{"type":9}}} the
        // inner "type" is met at depth 3 while the level is 2, so it is ignored.
        if (m_depth != m_level)
            return true;
        const Field field = fieldOf(name, length);
        // A repeated name is not taken again, so its value is passed over. This matches
        // FindMember, which finds the first one.
        if (field != None && !m_seen[field]) {
            m_seen[field] = true;
            m_pending = field;
        }
        return true;
    }
    bool StartObject()
    {
        if (m_depth == 0)
            m_rootObject = true;
        // The record itself and the objects under "data" and "detail" raise the level along with
        // the depth, so the two stay equal on the path. An object in place of a wanted number
        // stops the parse; any other object raises just the depth and is skipped over.
        if (m_depth == 0 || m_pending == Data || m_pending == Detail)
            ++m_level;
        else if (m_pending != None)
            return false;
        m_pending = None;
        ++m_depth;
        return true;
    }
    bool EndObject(rapidjson::SizeType)
    {
        // Equal counts mean that the object being closed lies on the path, so the level falls with
        // the depth. For an object off the path the depth is greater and the level stays.
        if (m_depth == m_level)
            --m_level;
        --m_depth;
        return true;
    }
    bool StartArray()
    {
        // An array as the whole text or as the value of a wanted field ends the plain reading.
        // Other arrays add to the depth alone, so names inside their elements are ignored.
        if (m_depth == 0 || m_pending != None)
            return false;
        ++m_depth;
        return true;
    }
    bool EndArray(rapidjson::SizeType)
    {
        --m_depth;
        return true;
    }

    // Needed because a text that is a lone number parses without error too.
    bool rootObject() const { return m_rootObject; }
    bool seen(Field field) const { return m_seen[field]; }
    // Gives 0 for a field that was not met, the same default that Members::Int uses, so an absent
    // cw_id or object_id leads to the same identity in both readings.
    qint32 value(Field field) const { return m_values[field]; }
    // Where the creator's number ends in the text.
    size_t creatorEnd() const { return m_creatorEnd; }

private:
    Field fieldOf(const char *name, size_t length) const
    {
        struct Name
        {
            const char *name;
            size_t length;
            int level; // the record, its data and the data's detail each name their own
        };
        static const Name kNames[] = {{"type", 4, 1},         {"data", 4, 1},
                                      {"cw_cmd_type", 11, 2}, {"cw_id", 5, 2},
                                      {"detail", 6, 2},       {"object_type", 11, 3},
                                      {"object_id", 9, 3},    {"creator_id", 10, 3}};
        for (int field = Type; field < None; ++field) {
            const Name &known = kNames[field];
            // The level is part of the match, so a "type" inside data or detail is not mistaken
            // for the record's own.
            if (known.level == m_level && known.length == length &&
                std::memcmp(known.name, name, length) == 0)
                return Field(field);
        }
        return None;
    }

    bool number(qint32 value)
    {
        if (m_pending == None)
            return true;
        // "data" and "detail" must be objects; a number there makes the reading unsure and
        // returning false ends the parse.
        if (m_pending == Data || m_pending == Detail)
            return false;
        m_values[m_pending] = value;
        // At this moment the parser has consumed the number and nothing after it, so the position
        // is the offset just past its last digit.
        if (m_pending == Creator)
            m_creatorEnd = m_stream.Tell();
        m_pending = None;
        return true;
    }

    const Stream &m_stream;
    // Objects and arrays open, and how many of them lie on the path read: the record, its
    // data, the detail.
    int m_depth = 0;
    int m_level = 0;
    // The field whose value comes next. While it is None, values are passed over; Key sets it
    // afresh for each name, so it cannot carry over to the next member.
    Field m_pending = None;
    bool m_rootObject = false;
    bool m_seen[None] = {};
    qint32 m_values[None] = {};
    size_t m_creatorEnd = 0;
};

// A text object's record read plainly; false where the full reading decides.
bool ReadTextObjectPlainly(quint32 key, const QByteArray &text, BoardObjectReading *reading)
{
    using Reader = PlainTextObjectReader;
    rapidjson::MemoryStream memory(text.constData(), size_t(text.size()));
    Reader::Stream stream(memory);
    Reader handler(stream);
    rapidjson::Reader reader;
    // The text has to parse to its end, so broken text goes to the full reading as well. The
    // creator must have been met, because its place in the text is needed for replacing it later;
    // cw_id and object_id may be absent and then count as 0.
    if (!reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler) || !handler.rootObject() ||
        !handler.seen(Reader::Type) || handler.value(Reader::Type) != CWStateSyncCmd::kType ||
        !handler.seen(Reader::Data) ||
        handler.value(Reader::CmdType) != BoardSyncEvent::kCWCmdType ||
        !handler.seen(Reader::Detail) ||
        handler.value(Reader::ObjectType) != BoardTextSyncEvent::kObjectType ||
        !handler.seen(Reader::Creator))
        return false;
    // A whole number read as such is digits after an optional minus.
    const int to = int(handler.creatorEnd());
    // Walks back from the end of the number to its start. In {"creator_id":-42} the end is offset
    // 17; the digits lead back to 15 and the minus to 14, so offsets 14 up to 17 hold the number.
    int from = to;
    while (from > 0 && text.at(from - 1) >= '0' && text.at(from - 1) <= '9')
        --from;
    if (from == to)
        return false;
    if (from > 0 && text.at(from - 1) == '-')
        --from;
    const qint16 objectId = qint16(handler.value(Reader::ObjectId));
    // The key's low 16 bits must equal the object's id. A mismatch still returns true, since the
    // matter is settled: the reading stays without an identity, and the full reading would reach
    // the same result.
    if (quint16(objectId) != quint16(key))
        return true;
    reading->identity =
        ObjectIdentity(handler.value(Reader::CwId), BoardTextSyncEvent::kObjectType, objectId);
    reading->creator = handler.value(Reader::Creator);
    reading->creatorFrom = from;
    reading->creatorTo = to;
    return true;
}

} // namespace

// Tries the plain reading first, as it builds no command. The result takes one of two forms:
// offsets of the creator's number for a text object read plainly, or the parsed record otherwise.
// An empty identity means that the text is no board object, does not belong to the key, or is of a
// type without an identity.
BoardObjectReading ReadBoardObjectRecord(quint32 key, const QByteArray &text)
{
    BoardObjectReading reading;
    if (ReadTextObjectPlainly(key, text, &reading))
        return reading;
    const std::shared_ptr<BaseCmd> cmd = ConvertJsonToSyncCmd(text);
    const auto *object = dynamic_cast<const BoardSyncEvent *>(cmd.get());
    // The cast also covers a null command, so text that cannot be read and commands of other kinds
    // both end here with an empty reading.
    if (!object || quint16(object->object_id) != quint16(key))
        return reading;
    reading.creator = object->creator_id;
    reading.identity = ObjectIdentity(*object);
    // Without an identity the command is let go, and BoardObjectRecordWithCreator then has nothing
    // to rewrite.
    if (!reading.identity.isEmpty())
        reading.record = cmd;
    return reading;
}

// The creator may be null if the caller does not want it. It is left unchanged when the identity
// is empty, so test the returned value before using it.
QByteArray BoardObjectIdentity(quint32 key, const QByteArray &text, qint32 *creator)
{
    const BoardObjectReading reading = ReadBoardObjectRecord(key, text);
    if (creator && !reading.identity.isEmpty())
        *creator = reading.creator;
    return reading.identity;
}

// Replaces the creator in one of two ways, depending on how the record was read. The text must be
// the one that the reading came from, because the offsets refer to it.
QByteArray BoardObjectRecordWithCreator(const QByteArray &text,
                                        const BoardObjectReading &reading,
                                        qint32 creator)
{
    // Cuts the new number into the text and leaves the other bytes as they are, including members
    // that the command class does not know. With offsets 14 and 17 and creator 7,
    // {"creator_id":-42} becomes {"creator_id":7}. The length can change, so the old offsets must
    // not be used on the result.
    if (reading.creatorFrom >= 0)
        return text.left(reading.creatorFrom) + QByteArray::number(creator) +
               text.mid(reading.creatorTo);
    // With no parsed board object there is nothing to write out, and the text is returned
    // unchanged.
    auto *object = dynamic_cast<BoardSyncEvent *>(reading.record.get());
    if (!object)
        return text;
    // The reading stays as it was read.
    const qint32 own = object->creator_id;
    // The record is shared through its pointer although the reading is const, so the creator is
    // changed just for the writing and then put back. Two threads must not do this with the same
    // reading at once. The text comes out in this writer's form, so unknown members are lost and
    // bounded values stay bounded.
    object->creator_id = creator;
    QByteArray written = ConvertSyncCmdToJson(object);
    object->creator_id = own;
    return written;
}

// For callers without a reading: the text is always parsed in full here, and the parsed object is
// handed on without offsets into the text. Where a reading is already at hand, the other overload
// spares this second parse.
QByteArray BoardObjectRecordWithCreator(const QByteArray &text, qint32 creator)
{
    BoardObjectReading reading;
    reading.record = ConvertJsonToSyncCmd(text);
    return BoardObjectRecordWithCreator(text, reading, creator);
}

} // namespace LS
