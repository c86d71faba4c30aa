/*
 * Sends each step of an answer card to the room as one AnswerCardSyncCmd, where the prepare step
 * uses the data stored beforehand and the other steps carry just their state or the results handed
 * in.
 */
#include "AnswerSyncHelper.h"

#include "Common/Sync/BaseCmd.h"
#include "Common/Zone/ZoneFrameWrapper.h"

namespace LS {

AnswerSyncHelper::AnswerSyncHelper(QObject *parent) : QObject(parent) {}

QVector<QString> AnswerSyncHelper::placeholderResults(const QVector<QString> &results)
{
    QVector<QString> placeholders;
    placeholders.reserve(results.size());
    // "C" becomes "A" and "ACD" becomes "AB", while an empty result also counts as single choice.
    // One entry per question keeps the indexes aligned with the options.
    for (const QString &result : results)
        placeholders.append(result.size() > 1 ? QStringLiteral("AB") : QStringLiteral("A"));
    return placeholders;
}

void AnswerSyncHelper::syncPrepareCard()
{
    send(AnswerCardPrepared, m_data.options, placeholderResults(m_data.results));
}

void AnswerSyncHelper::syncAnswerCommitted()
{
    send(AnswerCardCommitted, {}, {});
}

void AnswerSyncHelper::syncEndAnswer(const QVector<QString> &results)
{
    send(AnswerCardEnded, {}, results);
}

void AnswerSyncHelper::syncCloseAnswer()
{
    send(AnswerCardClosed, {}, {});
}

void AnswerSyncHelper::send(AnswerCardSyncState state,
                            const QVector<QString> &options,
                            const QVector<QString> &results)
{
    AnswerCardSyncCmd cmd;
    cmd.options = options;
    cmd.results = results;
    cmd.type = state;
    ZoneFrameWrapper::GetInstance()->SendCtrlMsg(0, 0, &cmd);
}

} // namespace LS
