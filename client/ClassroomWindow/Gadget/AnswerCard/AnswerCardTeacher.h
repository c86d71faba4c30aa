#pragma once

#include "AnswerCard.h"

namespace LS {

class AnswerSettingWidget;
class AnswerStatisticsWidget;

// The teacher's answer card: sets a card up, starts it, follows the answers, ends it
// (publishing the results) and closes or restarts it.
class AnswerCardTeacher : public AnswerCard
{
    Q_OBJECT
public:
    explicit AnswerCardTeacher(QObject *parent = nullptr);

    void showAnswerCard() override;
    void processSync(const LS::AnswerCardSyncCmd &cmd) override;
    void destroy() override;
    virtual void showStatisticsWidget(const LS::AnswerCardGadgetStatus &status);

    AnswerSettingWidget *settingWidget() const { return m_settingWidget; }
    AnswerStatisticsWidget *statisticsWidget() const { return m_statisticsWidget; }
    // The correct answers this client will publish when the card ends.
    QVector<QString> results() const { return m_results; }

protected slots:
    void onAnswerCardStatusUpdated(const LS::AnswerCardGadgetStatus &status) override;

protected:
    void showSettingWidget();

    AnswerSettingWidget *m_settingWidget = nullptr;
    AnswerStatisticsWidget *m_statisticsWidget = nullptr;
    QVector<QString> m_options;
    QVector<QString> m_results;
    bool m_restart = false;

private:
    void onPrepareCard(const LS::AnswerCard::PrepareData &data);
    void onPrepareCardFinished(int code);
    void onPrepareCardNetError();
    void onEndAnswer();
    void onEndAnswerFinished(int code);
    void onEndAnswerFailed();
    void onCloseAnswer();
    void onRestartAnswer();
    void onAnswerClosed();
    void onAnswerCloseFailed();
};

} // namespace LS
