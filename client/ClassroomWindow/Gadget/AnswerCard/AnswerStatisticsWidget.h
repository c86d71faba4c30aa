#pragma once

#include "ClassroomWindow/Gadget/AnswerCard/Common/AnswerCardBaseWidget.h"
#include "Http/Gadget/GadgetRecords.h"

#include <QTime>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;

namespace LS {

class AnswerAnimationStacked;
class AnswerNavWidget;
class AnswerStatisticsContentWidget;
class CommonTitleBar;

// The live results of a running card, per question, with the buttons to end it and,
// once it has ended, to restart or close it. Staff see it without buttons.
class AnswerStatisticsWidget : public AnswerCardBaseWidget
{
    Q_OBJECT
public:
    AnswerStatisticsWidget(const LS::AnswerCardGadgetStatus &status, QWidget *parent = nullptr);

    void onStatusUpdated(const LS::AnswerCardGadgetStatus &status);
    void onEndAnswerFinished();
    void onEndAnswerFailed();
    void onDestroyFinished();
    void onDestroyFailed();
    void stopTiming();
    // false: no buttons at all (read-only for staff).
    void setOptionable(bool optionable);

    // Under one second shows as 00:01, beyond 99:59 as 99:59.
    static QTime getRealDisplayTime(const QTime &time);
    // The time a participant took for a question: from the previous answer, or from the
    // card's start for the first question; milliseconds.
    static qint64 answerDurationMs(const LS::AnswerCardGadgetStatus &status,
                                   const QVector<LS::AnswerCardUserAnswer> &answers,
                                   int question);
    // A duration as a time of day, held inside one day.
    static QTime durationToTime(qint64 ms);
    // "mm:ss" with the minutes counted in total.
    static QString timeText(const QTime &time);

    AnswerNavWidget *navWidget() const { return m_nav; }
    AnswerStatisticsContentWidget *page(int index) const;
    int currentQuestion() const;
    QPushButton *endButton() const { return m_endBtn; }
    QPushButton *restartButton() const { return m_restartBtn; }
    QLabel *timingLabel() const { return m_timingLabel; }
    bool isTiming() const;
    bool isClosable() const { return m_closable; }

signals:
    void endAnswer();
    void restart();

public slots:
    void onEndAnswerClicked();
    void onRestartClicked();
    void changeCurrentWidget(int index);
    void updateTiming();

protected:
    // The card is closed through the service; the window goes once the close went through.
    void OnCloseClicked() override;

private:
    void showEnded();
    void setClosable(bool closable);

    CommonTitleBar *m_titleBar = nullptr;
    AnswerNavWidget *m_nav = nullptr;
    AnswerAnimationStacked *m_pages = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    QPushButton *m_endBtn = nullptr;
    QPushButton *m_restartBtn = nullptr;
    QLabel *m_timingLabel = nullptr;
    QTimer *m_timer = nullptr;
    LS::AnswerCardGadgetStatus m_status;
    qint64 m_timeBase = 0;
    bool m_optionable = true;
    bool m_closable = false;
};

} // namespace LS
