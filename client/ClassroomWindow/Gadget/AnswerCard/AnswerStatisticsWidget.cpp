/*
 * Shows the results of an answer card with one page per question and takes the window from running
 * to ended. The latest status is kept in m_status and goes to the current page at once, while the
 * other pages receive it when they are navigated to. A one-second timer advances m_timeBase
 * between statuses to show the running time. The end and restart buttons just emit signals, and
 * the Finished and Failed methods bring the outcome back. m_closable and m_optionable together
 * decide whether the close button shows.
 */
#include "AnswerStatisticsWidget.h"

#include "AnswerStatisticsContentWidget.h"

#include "Base/LocaleText.h"
#include "ClassroomWindow/Gadget/AnswerCard/Common/AnswerNavWidget.h"
#include "Common/CommonTitleBar.h"
#include "Common/ToastWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace LS {
namespace {

const QSize kWindowSize(410, 550);
const QSize kButtonSize(98, 36);
constexpr int kToastMs = 3000;
constexpr int kTickMs = 1000;
// The product is 86,400,000, which fits an int, so the casts to int below lose nothing once a
// value is held under it.
constexpr qint64 kDayMs = 24 * 3600 * 1000;
const QTime kShortest(0, 0, 1);
// One hour and 39 minutes are 99 minutes, so this is the longest time timeText() can print with
// two minute digits.
const QTime kLongest(1, 39, 59);
// The running time sits at the right of the title strip.
constexpr int kTimingX = 308;
constexpr int kTimingHeight = 24;
constexpr int kTitleBarHeight = 36;

QPushButton *makeButton(const char *textId, QWidget *parent)
{
    auto *button = new QPushButton(text(textId), parent);
    button->setObjectName(QStringLiteral("CommonBtn1"));
    button->setFixedSize(kButtonSize);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

AnswerStatisticsWidget::AnswerStatisticsWidget(const AnswerCardGadgetStatus &status,
                                               QWidget *parent)
    : AnswerCardBaseWidget(parent), m_status(status)
{
    setObjectName(QStringLiteral("AnswerStatisticsWidget"));
    setFixedSize(kWindowSize);
    SetDisplayBtns(CloseBtn);
    SetBtnVisible(false);

    m_titleBar = new CommonTitleBar(m_contentFrame);
    m_titleBar->SetTitle(text("IDS_ANSWER_CARD"));
    m_nav = new AnswerNavWidget(m_contentFrame);
    m_nav->setCloseBtnEnabled(false);
    m_nav->setFixedHeight(42);
    m_pages = new AnswerAnimationStacked(m_contentFrame);
    m_endBtn = makeButton("IDS_END_ANSWER", m_contentFrame);
    m_restartBtn = makeButton("IDS_RESTART_ANSWER", m_contentFrame);
    m_restartBtn->hide();

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setContentsMargins(0, 0, 0, 0);
    m_buttonRow->addStretch();
    m_buttonRow->addWidget(m_endBtn);
    m_buttonRow->addStretch();
    auto *layout = new QVBoxLayout(m_contentFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_nav);
    layout->addWidget(m_pages);
    layout->addStretch();
    layout->addLayout(m_buttonRow);
    layout->addSpacing(30);

    m_timingLabel = new QLabel(this);
    m_timingLabel->setObjectName(QStringLiteral("AnswerStatisticsSummary_timing"));
    m_timingLabel->setFixedHeight(kTimingHeight);
    m_timingLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The label is a child of the window and in no layout, so it is placed by hand: (36 - 24) / 2
    // leaves 6 pixels above it.
    m_timingLabel->move(kTimingX, (kTitleBarHeight - kTimingHeight) / 2);
    m_timingLabel->hide();
    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);

    connect(m_endBtn, &QPushButton::clicked, this, &AnswerStatisticsWidget::onEndAnswerClicked);
    connect(m_restartBtn, &QPushButton::clicked, this, &AnswerStatisticsWidget::onRestartClicked);
    connect(m_nav, &AnswerNavWidget::navTo, this, &AnswerStatisticsWidget::changeCurrentWidget);
    connect(m_timer, &QTimer::timeout, this, &AnswerStatisticsWidget::updateTiming);

    // Pages and navigation buttons are added in question order, so the page index is the question
    // index. page() and currentQuestion() rely on this.
    for (int question = 0; question < status.card_option.size(); ++question) {
        m_pages->addWidget(new AnswerStatisticsContentWidget(question, status, m_pages));
        m_nav->addOneNavBtn(question);
    }
    m_pages->setCurrentIndexWithoutAni(0);
    m_nav->setCheckedBtn(0);

    // The running time is counted from the server's clock, as card_start_ts is subtracted from it
    // later. A wrong local clock therefore does not shift it.
    m_timeBase = status.server_now_ts;
    if (status.card_flag == 1)
        m_timer->start();
    else if (status.card_flag == 2)
        showEnded();
}

AnswerStatisticsContentWidget *AnswerStatisticsWidget::page(int index) const
{
    // Gives null for an index without a page, which callers have to check.
    return qobject_cast<AnswerStatisticsContentWidget *>(m_pages->widget(index));
}

int AnswerStatisticsWidget::currentQuestion() const
{
    return m_pages->currentIndex();
}

bool AnswerStatisticsWidget::isTiming() const
{
    return m_timer->isActive();
}

QTime AnswerStatisticsWidget::getRealDisplayTime(const QTime &time)
{
    if (time < kShortest)
        return kShortest;
    if (time > kLongest)
        return kLongest;
    return time;
}

qint64 AnswerStatisticsWidget::answerDurationMs(const AnswerCardGadgetStatus &status,
                                                const QVector<AnswerCardUserAnswer> &answers,
                                                int question)
{
    if (question < 0 || question >= answers.size())
        return 0;
    // With a start at 10000 and answers at 15000 and 22000, question 0 took 5000 ms and question 1
    // took 7000 ms. Timestamps out of order give a negative result, which durationToTime() raises
    // to zero.
    const qint64 from = question == 0 ? status.card_start_ts : answers.at(question - 1).answer_ts;
    return answers.at(question).answer_ts - from;
}

QTime AnswerStatisticsWidget::durationToTime(qint64 ms)
{
    // QTime wraps at midnight, so a full day would come out as 00:00. The bound stops one
    // millisecond short of that.
    return QTime(0, 0).addMSecs(int(qBound<qint64>(0, ms, kDayMs - 1)));
}

QString AnswerStatisticsWidget::timeText(const QTime &time)
{
    // Hours are folded into the minutes: 1:05:09 becomes 65 minutes and prints as "65:09".
    const int minutes = time.hour() * 60 + time.minute();
    return QStringLiteral("%1:%2")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'));
}

void AnswerStatisticsWidget::onStatusUpdated(const AnswerCardGadgetStatus &status)
{
    m_status = status;
    m_timeBase = status.server_now_ts;
    // Starting a timer that already runs begins its interval anew, so the next tick comes a full
    // second after the server time just taken over.
    if (status.card_flag == 1)
        m_timer->start();
    if (AnswerStatisticsContentWidget *current = page(currentQuestion()))
        current->updateData(m_status);
}

void AnswerStatisticsWidget::changeCurrentWidget(int index)
{
    // Has to be read before the switch, because setCurrentIndex() changes the current index at
    // once and this would then give the next page.
    AnswerStatisticsContentWidget *current = page(currentQuestion());
    AnswerStatisticsContentWidget *next = page(index);
    if (!next)
        return;
    // The teacher stays on the table (or the summary) from one question to the next.
    const int inner = current ? current->currentIndex() : 0;
    m_pages->setCurrentIndex(index);
    // onStatusUpdated() refreshes just the current page, so the page coming in may hold old
    // figures until this call.
    next->updateData(m_status);
    next->setCurrentIndexWithoutAni(inner);
}

void AnswerStatisticsWidget::updateTiming()
{
    m_timeBase += kTickMs;
    const qint64 elapsed = m_timeBase - m_status.card_start_ts;
    // The remainder keeps the value inside one day: after 25 hours the label reads 01:00:00.
    m_timingLabel->setText(
        QTime(0, 0).addMSecs(int(elapsed % kDayMs)).toString(QStringLiteral("hh:mm:ss")));
    // No layout sizes this label, so it must fit itself to the text, and raising it keeps it above
    // the content frame.
    m_timingLabel->adjustSize();
    m_timingLabel->show();
    m_timingLabel->raise();
}

void AnswerStatisticsWidget::onEndAnswerClicked()
{
    emit endAnswer();
    // Stays disabled until onEndAnswerFailed() enables it again, so repeated clicks do not ask for
    // the end twice.
    m_endBtn->setEnabled(false);
    m_timer->stop();
}

void AnswerStatisticsWidget::onRestartClicked()
{
    emit restart();
    m_restartBtn->setEnabled(false);
}

void AnswerStatisticsWidget::showEnded()
{
    setClosable(true);
    // The index test makes a second call harmless, as the end button is in the row just once.
    // replaceWidget() returns the old layout item, which the caller must delete; the button itself
    // remains a child of the content frame.
    if (m_buttonRow->indexOf(m_endBtn) >= 0)
        delete m_buttonRow->replaceWidget(m_endBtn, m_restartBtn);
    m_endBtn->hide();
    m_restartBtn->setVisible(m_optionable);
}

void AnswerStatisticsWidget::setClosable(bool closable)
{
    m_closable = closable;
    // m_closable keeps the state of the card even when m_optionable holds the button back.
    SetBtnVisible(closable && m_optionable);
}

void AnswerStatisticsWidget::onEndAnswerFinished()
{
    showEnded();
}

void AnswerStatisticsWidget::onEndAnswerFailed()
{
    ToastWidget::Display(this, text("IDS_NET_ERROR"), kToastMs);
    m_endBtn->setEnabled(true);
}

void AnswerStatisticsWidget::onDestroyFinished()
{
    close();
}

void AnswerStatisticsWidget::onDestroyFailed()
{
    ToastWidget::Display(this, text("IDS_NET_ERROR"), kToastMs);
    m_restartBtn->setEnabled(true);
    // A close that did not go through leaves the card ended: closing is offered again.
    if (m_buttonRow->indexOf(m_restartBtn) >= 0)
        setClosable(true);
}

void AnswerStatisticsWidget::OnCloseClicked()
{
    // Takes the close button away while the close is under way. The window itself closes in
    // onDestroyFinished(), and onDestroyFailed() brings the button back.
    setClosable(false);
}

void AnswerStatisticsWidget::stopTiming()
{
    m_timer->stop();
}

void AnswerStatisticsWidget::setOptionable(bool optionable)
{
    // Works one way: true changes nothing, and after false m_optionable keeps showEnded() and
    // setClosable() from showing the buttons again.
    if (optionable)
        return;
    m_optionable = false;
    SetBtnVisible(false);
    m_endBtn->hide();
    m_restartBtn->hide();
}

} // namespace LS
