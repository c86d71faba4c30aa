#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVector>

namespace LS {

// Tool kinds as the course service names them.
enum GadgetType {
    GadgetTimer = 1,
    GadgetRace = 2,
    GadgetAnswerCard = 4,
    GadgetDice = 5,
};

struct DiceGadgetPlayRequest
{
    int number = 0; // the face thrown; 0 when the dice window is only shown
};

struct RaceGadgetStartRequest
{
    int role = 0; // 0 the teacher starts the race, 1 a student pressed the button
};

struct RaceGadgetFinishRequest
{
    int choice_flag = 0; // 1 a student was chosen, -1 nobody was
    int uid = 0;
};

struct TimerGadgetStartRequest
{
    int counter_cnt = 0; // seconds
};

// What the dice, race and timer windows need to come back as they were. -1 in a tool's
// marker (dice number, race remain, timer current) means that tool is not open: a marker the
// service leaves out must not reopen a dice, draw a race at once or ring a timer.
struct GadgetsInitialState
{
    int diceNumber = -1;
    int raceWinnerId = 0;
    int raceTotalTime = 0;
    int racePrepareTime = 0;
    int raceRemainTime = -1;
    int timerDefaultTime = 0;
    int timerCurrentTime = -1;
    QList<int> raceParticipantIdList;
};

struct AnswerCardUserAnswer
{
    qint64 answer_ts = 0;
    QString answer;
};

// One student as the answer card names him: "uid/name". Keys compare by uid alone.
struct GadgetStudentKey
{
    unsigned int uid = 0;
    QString name;

    bool operator<(const GadgetStudentKey &other) const { return uid < other.uid; }
};

struct AnswerCardGadgetStatus
{
    int card_flag = 0; // 0 no card, 1 students answer
    QVector<AnswerCardUserAnswer> user_answers;
    QVector<QString> card_option;
    QVector<QString> card_result;
    qint64 card_start_ts = 0;
    qint64 server_now_ts = 0;
    QMap<GadgetStudentKey, QVector<AnswerCardUserAnswer>> user_answers_map;
};

} // namespace LS

Q_DECLARE_METATYPE(LS::GadgetsInitialState)
Q_DECLARE_METATYPE(LS::AnswerCardGadgetStatus)
