// The answer card on the course service: a teacher prepares a card for the room's
// students, each student commits one answer per question in turn, the teacher ends it
// (destroy_class_tool type 3) and removes it (type 4). The card is part of the
// classroom-tool state that get_class_tool returns.

#include "AnswerCardRoutes.h"

#include "DemoState.h"
#include "LocalService.h"

#include <QDateTime>
#include <QJsonArray>

namespace LS {
namespace Test {
namespace {

// Options have to be a leading part of this string, and the placeholder results for students are
// cut from it too.
const QString kLetters = QStringLiteral("ABCDEF");
constexpr int kMaxQuestions = 5;

// A field that is missing or no array gives an empty list, and an item that is no string becomes
// an empty string. Callers therefore check sizes and contents themselves.
QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray())
        list << item.toString();
    return list;
}

// The key starts with the uid and a slash: "12/x" gives 12. Without a slash, with nothing before
// it, or with a prefix that is no number, the result is 0, which callers treat as no user.
unsigned int uidOfKey(const QString &key)
{
    const int slash = key.indexOf(QLatin1Char('/'));
    if (slash <= 0)
        return 0;
    bool ok = false;
    const unsigned int uid = key.left(slash).toUInt(&ok);
    return ok ? uid : 0;
}

bool validOptions(const QString &options)
{
    // "AB" and "ABCD" pass; "A" is too short, and "ABD" or "BCD" does not start at A without gaps.
    return options.size() >= 2 && options.size() <= kLetters.size() && kLetters.startsWith(options);
}

// Distinct letters of the options, in A-to-F order.
bool validAnswer(const QString &answer, const QString &options)
{
    if (answer.isEmpty())
        return false;
    int last = -1;
    for (const QChar letter : answer) {
        const int at = options.indexOf(letter);
        // Positions must rise strictly. With options "ABCD", "AC" gives 0 then 2 and passes, while
        // "CA" and "AA" fail. An unknown letter gives -1, which is never above the initial -1.
        if (at <= last)
            return false;
        last = at;
    }
    return true;
}

QJsonObject prepareCard(DemoState &s, const DemoCall &call)
{
    const QString id = DemoState::str(call.body, "course_id");
    if (!s.course(id))
        return DemoState::refused(20, QStringLiteral("course not found"));
    // An ended card, flag 2, blocks a new one as well, until finishAnswerCard removes it with type
    // 4.
    if (s.answerCards().value(id).flag != 0)
        return DemoState::refused(29, QStringLiteral("an answer card is running"));
    const QStringList options = strings(call.body.value(QStringLiteral("options")));
    const QStringList results = strings(call.body.value(QStringLiteral("results")));
    bool valid =
        !options.isEmpty() && options.size() <= kMaxQuestions && options.size() == results.size();
    // The equal sizes checked above keep results.at(i) in range, and the loop stops at the first
    // invalid question.
    for (int i = 0; valid && i < options.size(); ++i)
        valid = validOptions(options.at(i)) && validAnswer(results.at(i), options.at(i));
    if (!valid)
        return DemoState::refused(28, QStringLiteral("invalid answer card"));

    DemoAnswerCard card;
    card.flag = 1;
    card.options = options;
    card.results = results;
    card.startTs = QDateTime::currentMSecsSinceEpoch();
    // Keys without a usable uid are dropped. The whole key is kept, because answerCardState names
    // the students by it.
    for (const QString &key : strings(call.body.value(QStringLiteral("participants")))) {
        if (const unsigned int uid = uidOfKey(key))
            card.participants.insert(uid, key);
    }
    s.answerCards().insert(id, card);
    return DemoState::ok();
}

QJsonObject commitAnswer(DemoState &s, const DemoCall &call)
{
    const QString id = DemoState::str(call.body, "course_id");
    auto card = s.answerCards().find(id);
    if (card == s.answerCards().end() || card->flag != 1)
        return DemoState::refused(30, QStringLiteral("no answer card is running"));
    // A student answers for himself only.
    const QString key = DemoState::str(call.body, "student_key");
    const unsigned int uid = uidOfKey(key);
    if (uid == 0 || uid != call.uid)
        return DemoState::refused(31, QStringLiteral("not this user's key"));
    // The student's array is created on the first commit. Its size is the index of the next
    // question, since the request carries no question number: with two answers stored, this one is
    // for index 2, the third question.
    QJsonArray &answers = card->answers[uid];
    const int question = answers.size();
    if (question >= card->options.size())
        return DemoState::refused(32, QStringLiteral("every question is answered"));
    const QString answer = DemoState::str(call.body, "answer");
    if (!validAnswer(answer, card->options.at(question)))
        return DemoState::refused(28, QStringLiteral("invalid answer"));
    answers.append(QJsonObject{{QStringLiteral("answer"), answer},
                               {QStringLiteral("answer_ts"), QDateTime::currentMSecsSinceEpoch()}});
    // A student who was not listed when the card was prepared joins here; otherwise the teacher's
    // map, built from the participants, would leave out his answers.
    if (!card->participants.contains(uid))
        card->participants.insert(uid, key);
    return DemoState::ok();
}

} // namespace

QJsonObject answerCardState(DemoState &state, const QString &courseId, const QString &studentKey)
{
    const DemoAnswerCard card = state.answerCards().value(courseId);
    if (card.flag == 0)
        return {{QStringLiteral("card_flag"), 0}};
    const bool student = !studentKey.isEmpty();
    QJsonArray results;
    // While the card runs, a student learns only whether a question has one or several right
    // letters: "C" becomes "A" and "BCD" becomes "AB". Once the flag is 2 the real results go out.
    for (const QString &result : card.results)
        results.append(student && card.flag == 1 ? kLetters.left(result.size() > 1 ? 2 : 1)
                                                 : result);
    QJsonObject object{{QStringLiteral("card_flag"), card.flag},
                       {QStringLiteral("card_option"), QJsonArray::fromStringList(card.options)},
                       {QStringLiteral("card_result"), results},
                       {QStringLiteral("card_start_ts"), card.startTs}};
    if (student) {
        object.insert(QStringLiteral("user_answers"), card.answers.value(uidOfKey(studentKey)));
        return object;
    }
    QJsonObject map;
    // Participants without an answer appear with an empty array, so the teacher also sees who has
    // not answered.
    for (auto it = card.participants.constBegin(); it != card.participants.constEnd(); ++it)
        map.insert(it.value(), card.answers.value(it.key()));
    object.insert(QStringLiteral("user_answers"), QJsonArray());
    object.insert(QStringLiteral("user_answers_map"), map);
    return object;
}

// Type 4 succeeds even without a card. Any other type ends a running card and keeps its answers
// and results readable; ending it twice returns false.
bool finishAnswerCard(DemoState &state, const QString &courseId, int type)
{
    if (type == 4) {
        state.answerCards().remove(courseId);
        return true;
    }
    auto card = state.answerCards().find(courseId);
    if (card == state.answerCards().end() || card->flag != 1)
        return false;
    card->flag = 2;
    return true;
}

void registerAnswerCardRoutes(LocalService &service, const std::shared_ptr<DemoState> &state)
{
    const QString course = QStringLiteral("/api/v1/course/");
    addDemoRoute(service, state, QStringLiteral("POST"), course + QStringLiteral("prepare_card"),
                 prepareCard);
    addDemoRoute(service, state, QStringLiteral("POST"), course + QStringLiteral("commit_answer"),
                 commitAnswer);
}

} // namespace Test
} // namespace LS
