#pragma once

#include <QJsonObject>
#include <QString>

namespace LS {
namespace Test {

class DemoState;

// The "answer_card" object of a course's classroom-tool state as the caller sees it: a
// student (a non-empty key) sees only the own answers, and while the card runs only
// placeholder results of the right lengths. Call it under the state's lock.
QJsonObject answerCardState(DemoState &state, const QString &courseId, const QString &studentKey);

// destroy_class_tool for the answer card: type 3 ends the running card, type 4 removes
// it. False when there is no running card to end.
bool finishAnswerCard(DemoState &state, const QString &courseId, int type);

} // namespace Test
} // namespace LS
