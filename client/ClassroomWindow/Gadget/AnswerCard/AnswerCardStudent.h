#pragma once

#include "AnswerCard.h"

namespace LS {

class AnswerChoiceWidget;
class AnswerResultWidget;

// The student's answer card: answers the questions one by one, then waits for and sees
// the correct answers beside the own ones.
class AnswerCardStudent : public AnswerCard
{
    Q_OBJECT
public:
    explicit AnswerCardStudent(QObject *parent = nullptr);

    void showAnswerCard() override;
    void processSync(const LS::AnswerCardSyncCmd &cmd) override;
    void destroy() override;

    AnswerChoiceWidget *choiceWidget() const { return m_choiceWidget; }
    AnswerResultWidget *resultWidget() const { return m_resultWidget; }
    bool isStarted() const { return m_started; }

protected slots:
    void onAnswerCardStatusUpdated(const LS::AnswerCardGadgetStatus &status) override;

private:
    void showChoiceWidget(const LS::AnswerCard::PrepareData &data);
    void showWaitResultWidget(const QVector<QString> &answers, int count);
    void showResultWidget(const QVector<QString> &answers, const QVector<QString> &results);
    void onAnswerNeedCommit(const QString &answer);
    void onAnswerDidCommit(int code);
    void onAnswerCommitFailed();
    void onAnswerDidEnd(const QVector<QString> &results);
    void finishPendingEnd();
    void closeChoiceWidget();

    AnswerChoiceWidget *m_choiceWidget = nullptr;
    AnswerResultWidget *m_resultWidget = nullptr;
    bool m_started = false;
    QVector<QString> m_results;
    // An answer sent and not yet answered by the service.
    bool m_commitPending = false;
    // The end that came while an answer was on its way: shown once the service has said
    // whether that answer counts.
    bool m_endPending = false;
    QVector<QString> m_pendingEndResults;
};

} // namespace LS
