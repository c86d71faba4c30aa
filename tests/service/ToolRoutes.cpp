// The classroom tools' records on the course service: dice, race, timer and answer card,
// kept per course so that a client entering a class can restore them.

#include "AnswerCardRoutes.h"
#include "DemoState.h"
#include "LocalService.h"

#include <QDateTime>
#include <QJsonArray>
#include <QMap>

namespace LS {
namespace Test {
namespace {

// What one course remembers of its tools. Each member has a value that means "not in use" (-1 or
// an empty object), and toolState leaves such a tool out of its reply. The answer card is not kept
// here; it is asked for through answerCardState.
struct ToolState
{
    int dice = -1;
    QJsonObject race;
    QJsonObject counter;
};

using Tools = QMap<QString, ToolState>; // by course id

QJsonObject toolState(DemoState &s, Tools &tools, const DemoCall &call)
{
    const QString id = DemoState::str(call.body, "course_id");
    // value() copies and gives a default state for an unknown course, so asking never adds an
    // entry to the map.
    const ToolState state = tools.value(id);
    QJsonObject reply = DemoState::ok();
    if (state.dice >= 0)
        reply.insert(QStringLiteral("sifter"),
                     QJsonObject{{QStringLiteral("sifter_result"), state.dice}});
    if (!state.race.isEmpty())
        reply.insert(QStringLiteral("preempt_answer"), state.race);
    if (!state.counter.isEmpty())
        reply.insert(QStringLiteral("counter"), state.counter);
    QJsonObject card = answerCardState(s, id, DemoState::str(call.body, "student_key"));
    // Milliseconds, and taken at reply time, so the card goes out with the service's current clock
    // beside it.
    card.insert(QStringLiteral("server_now_ts"), QDateTime::currentMSecsSinceEpoch());
    reply.insert(QStringLiteral("answer_card"), card);
    return reply;
}

// Applies one tool command to the course's record. All five commands share this function, and the
// route's name selects the branch.
QJsonObject toolAction(DemoState &s, Tools &tools, const QString &command, const DemoCall &call)
{
    const QString id = DemoState::str(call.body, "course_id");
    if (!s.course(id))
        return DemoState::refused(20, QStringLiteral("course not found"));
    // Creates the course's record on first use. The course check comes before it, so refused ids
    // leave nothing in the map.
    ToolState &state = tools[id];
    if (command == QLatin1String("sifter_result")) {
        state.dice = int(DemoState::num(call.body, "number"));
    } else if (command == QLatin1String("preemptive_answer")) {
        QJsonArray uids = state.race.value(QStringLiteral("preempt_uids")).toArray();
        // Role 0 starts the race afresh and drops the earlier entrants. A call with another role
        // adds its uid at the end, once: callers 7, 9, 7 leave [7, 9], in the order they came.
        if (DemoState::num(call.body, "role") == 0) {
            state.race = {{QStringLiteral("preempt_choice"), 0},
                          {QStringLiteral("preempt_last_time"), 5},
                          {QStringLiteral("preempt_prepare_time"), 3},
                          {QStringLiteral("preempt_remain"), 3},
                          {QStringLiteral("choice_flag"), 0}};
            uids = {};
        } else if (!uids.contains(qint64(call.uid))) {
            uids.append(qint64(call.uid));
        }
        state.race.insert(QStringLiteral("preempt_uids"), uids);
    } else if (command == QLatin1String("preemptive_choice")) {
        // Changes only these three fields, so the list of entrants stays as it was.
        state.race.insert(QStringLiteral("preempt_choice"), DemoState::num(call.body, "uid"));
        state.race.insert(QStringLiteral("choice_flag"), DemoState::num(call.body, "choice_flag"));
        state.race.insert(QStringLiteral("preempt_remain"), 0);
    } else if (command == QLatin1String("start_counter")) {
        const int seconds = int(DemoState::num(call.body, "counter_cnt"));
        // Both fields get the full length: starting 60 seconds stores 60 and 60.
        state.counter = {{QStringLiteral("last_counter_cnt"), seconds},
                         {QStringLiteral("counter_remain"), seconds}};
    } else if (command == QLatin1String("destroy_class_tool")) {
        // Types 1, 2 and 5 put the member back to its "not in use" value, so the next
        // get_class_tool omits the tool. Types 3 and 4 both go to finishAnswerCard, which can
        // refuse.
        switch (DemoState::num(call.body, "type")) {
        case 1:
            state.counter = {};
            break;
        case 2:
            state.race = {};
            break;
        case 3:
        case 4:
            if (!finishAnswerCard(s, id, int(DemoState::num(call.body, "type"))))
                return DemoState::refused(33, QStringLiteral("no answer card is running"));
            break;
        case 5:
            state.dice = -1;
            break;
        default:
            return DemoState::refused(26, QStringLiteral("unknown tool"));
        }
    }
    return DemoState::ok();
}
} // namespace

void registerToolRoutes(LocalService &service, const std::shared_ptr<DemoState> &state)
{
    // Each handler holds a share of this map, so the records live on after this function returns.
    const auto tools = std::make_shared<Tools>(); // guarded by the state's lock
    const QString course = QStringLiteral("/api/v1/course/");
    addDemoRoute(
        service, state, QStringLiteral("POST"), course + QStringLiteral("get_class_tool"),
        [tools](DemoState &s, const DemoCall &call) { return toolState(s, *tools, call); });
    for (const char *command : {"destroy_class_tool", "sifter_result", "preemptive_answer",
                                "preemptive_choice", "start_counter"}) {
        const QString name = QLatin1String(command);
        // The name is captured by value because the loop variable is gone by the time a request
        // arrives.
        addDemoRoute(service, state, QStringLiteral("POST"), course + name,
                     [tools, name](DemoState &s, const DemoCall &call) {
                         return toolAction(s, *tools, name, call);
                     });
    }
}

} // namespace Test
} // namespace LS
