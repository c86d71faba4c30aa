/*
 * Leads a student through a card with two windows, one for choosing answers and one for waiting
 * and results. A prepare command or a fetched status opens the right window; each answer goes to
 * the service through the proxy, and the room is told only after the service accepted it. An end
 * that arrives while an answer is under way is held back until the reply comes, so that the
 * results show the answers that really count.
 */
#include "AnswerCardStudent.h"

#include "AnswerChoiceWidget.h"
#include "AnswerHttpProxy.h"
#include "AnswerResultWidget.h"
#include "AnswerSyncHelper.h"

#include "Base/Locale.h"
#include "Common/Sync/BaseCmd.h"

namespace LS {

AnswerCardStudent::AnswerCardStudent(QObject *parent) : AnswerCard(parent)
{
    connect(m_proxy, &AnswerHttpProxy::commitAnswerResp, this,
            &AnswerCardStudent::onAnswerDidCommit);
    connect(m_proxy, &AnswerHttpProxy::commitAnswerNetError, this,
            &AnswerCardStudent::onAnswerCommitFailed);
}

void AnswerCardStudent::showAnswerCard() {}

void AnswerCardStudent::processSync(const AnswerCardSyncCmd &cmd)
{
    // End and close mean something only for a card this client has seen start, by a prepare
    // command or by a status. Before that they fall through to the check below and are dropped.
    if (m_started) {
        if (cmd.type == AnswerCardClosed) {
            destroy();
            return;
        }
        if (cmd.type == AnswerCardEnded) {
            onAnswerDidEnd(cmd.results);
            return;
        }
    }
    if (cmd.type != AnswerCardPrepared)
        return;
    m_started = true;
    showChoiceWidget({cmd.options, cmd.results});
    // While the card runs these only tell how many questions there are.
    m_results = cmd.results;
}

void AnswerCardStudent::showChoiceWidget(const AnswerCard::PrepareData &data)
{
    if (m_choiceWidget)
        return;
    auto *widget = new AnswerChoiceWidget(data, windowParent());
    m_choiceWidget = widget;
    // The window can be destroyed without this object closing it, so the raw pointer has to be
    // cleared here. The comparison keeps the late destruction of an old window from wiping the
    // pointer to a newer one.
    connect(widget, &QObject::destroyed, this, [this, widget] {
        if (m_choiceWidget == widget)
            m_choiceWidget = nullptr;
    });
    connect(widget, &AnswerChoiceWidget::answerCommit, this,
            &AnswerCardStudent::onAnswerNeedCommit);
    widget->show();
}

void AnswerCardStudent::closeChoiceWidget()
{
    if (!m_choiceWidget)
        return;
    m_choiceWidget->close();
    m_choiceWidget = nullptr;
}

void AnswerCardStudent::onAnswerNeedCommit(const QString &answer)
{
    AnswerCardCommitAnswerRequest request;
    request.answer = answer;
    m_proxy->commitAnswer(request);
    m_commitPending = true;
}

void AnswerCardStudent::onAnswerDidCommit(int code)
{
    // A refusal by the service takes the same path as a network failure, so the student can send
    // the answer again in both cases.
    if (code != 0) {
        onAnswerCommitFailed();
        return;
    }
    // Cleared before finishPendingEnd runs, because onAnswerDidEnd would otherwise defer the same
    // end once more.
    m_commitPending = false;
    // Marks the current question as committed, which the check for a complete card below relies
    // on.
    if (m_choiceWidget)
        m_choiceWidget->onCommitAccepted();
    m_sync->syncAnswerCommitted();
    if (m_choiceWidget && m_choiceWidget->isAllAnswerCommitted()) {
        // The answers are read from the choice window, so the waiting window is filled before that
        // one is closed.
        showWaitResultWidget(m_choiceWidget->allAnswers(), m_results.size());
        closeChoiceWidget();
    }
    // Comes last: by now the windows reflect the accepted answer, and a held-back end fills the
    // waiting window or replaces the choice window.
    finishPendingEnd();
}

void AnswerCardStudent::onAnswerCommitFailed()
{
    m_commitPending = false;
    if (m_choiceWidget)
        m_choiceWidget->onCommitFailed();
    finishPendingEnd();
}

void AnswerCardStudent::finishPendingEnd()
{
    if (!m_endPending)
        return;
    m_endPending = false;
    onAnswerDidEnd(m_pendingEndResults);
}

void AnswerCardStudent::showWaitResultWidget(const QVector<QString> &answers, int count)
{
    // One empty result per question stands in until the end command brings the real ones through
    // setResult.
    showResultWidget(answers, QVector<QString>(count));
    if (m_resultWidget)
        m_resultWidget->setText(
            Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_WAIT_FOR_RESULTS")));
}

void AnswerCardStudent::showResultWidget(const QVector<QString> &answers,
                                         const QVector<QString> &results)
{
    if (m_resultWidget)
        return;
    auto *widget = new AnswerResultWidget(answers, results, windowParent());
    m_resultWidget = widget;
    connect(widget, &QObject::destroyed, this, [this, widget] {
        if (m_resultWidget == widget)
            m_resultWidget = nullptr;
    });
    widget->show();
}

// Results reach the student in one of two ways: a choice window still open is replaced by a result
// window with the answers committed so far, while a waiting window already open just receives the
// results. With neither window open the results are only stored.
void AnswerCardStudent::onAnswerDidEnd(const QVector<QString> &results)
{
    // Whether the answer on its way counts decides what the result shows.
    if (m_commitPending) {
        m_endPending = true;
        m_pendingEndResults = results;
        return;
    }
    m_results = results;
    if (m_choiceWidget) {
        showResultWidget(m_choiceWidget->allAnswers(), results);
        closeChoiceWidget();
    } else if (m_resultWidget) {
        m_resultWidget->setResult(results);
    }
}

// Rebuilds the windows from the service's state, for example after joining in the middle of a
// card. With 3 results and 1 stored answer the choice window opens and goes on at the second
// question; with 3 answers the waiting window opens at once. A finished card goes straight to the
// results.
void AnswerCardStudent::onAnswerCardStatusUpdated(const AnswerCardGadgetStatus &status)
{
    m_started = status.card_flag != CardNone;
    QVector<QString> answers;
    for (const AnswerCardUserAnswer &answer : status.user_answers)
        answers.append(answer.answer);
    if (status.card_flag == CardAnswering) {
        const int count = status.card_result.size();
        if (answers.size() < count && !m_choiceWidget) {
            showChoiceWidget({status.card_option, status.card_result});
            if (!answers.isEmpty() && m_choiceWidget)
                m_choiceWidget->restoreAnswerState(answers);
        } else if (count > 0 && answers.size() >= count && !m_resultWidget) {
            showWaitResultWidget(answers, count);
        }
    } else if (status.card_flag == CardFinished && !m_resultWidget) {
        showResultWidget(answers, status.card_result);
    }
    m_results = status.card_result;
}

void AnswerCardStudent::destroy()
{
    closeChoiceWidget();
    if (m_resultWidget)
        m_resultWidget->close();
    m_resultWidget = nullptr;
    // A commit reply that arrives after this must not bring back the end of a card that is already
    // closed.
    m_endPending = false;
}

} // namespace LS
