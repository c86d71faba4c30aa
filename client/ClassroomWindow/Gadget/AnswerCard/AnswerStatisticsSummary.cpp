/*
 * Turns the card's status into the figures and the bar chart of one question. updateSummary()
 * counts answers and correct answers, takes the average time, stores them in members, and then
 * refreshes the labels and the chart from them. A student counts as having answered when the
 * answer list reaches past the question's index. The chart is filled in two steps,
 * collectChartData() for the counts per letter and setChartData() for the drawing. Durations and
 * their text form come from AnswerStatisticsWidget, so the same helpers serve other callers.
 */
#include "AnswerStatisticsSummary.h"

#include "AnswerStatisticsChartView.h"
#include "AnswerStatisticsWidget.h"

#include "Base/LocaleText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

namespace LS {
namespace {

const QColor kChartBackground(238, 241, 245);
const QColor kOtherColor(161, 201, 238);
const QColor kCorrectColor(33, 201, 149);
const QColor kLabelColor(51, 51, 51);

QLabel *label(const QString &name, const QString &content, QWidget *parent)
{
    auto *label = new QLabel(content, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QVBoxLayout *column(QLabel *value, QLabel *caption)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(value, 0, Qt::AlignHCenter);
    layout->addWidget(caption, 0, Qt::AlignHCenter);
    return layout;
}

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("AnswerStatisticsSummary_cutting"));
    line->setFixedSize(1, 50);
    return line;
}

} // namespace

AnswerStatisticsSummary::AnswerStatisticsSummary(int question,
                                                 const AnswerCardGadgetStatus &status,
                                                 QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("AnswerStatisticsSummary"));
    const QString valueName = QStringLiteral("AnswerStatisticsSummary_answerCount");
    const QString captionName = QStringLiteral("AnswerStatisticsSummary_msg");
    m_countLabel = label(valueName, QString(), this);
    m_rateLabel = label(QStringLiteral("AnswerStatisticsSummary_correctRate"), QString(), this);
    // Only a placeholder, since updateSummary() sets the text before the constructor ends.
    m_averageLabel = label(valueName, QStringLiteral("00:00"), this);

    auto *figures = new QHBoxLayout;
    figures->setContentsMargins(45, 0, 45, 10);
    figures->setSpacing(0);
    figures->addLayout(column(m_countLabel, label(captionName, text("IDS_ANSWER_COUNT"), this)));
    figures->addSpacing(33);
    figures->addWidget(separator(this), 0, Qt::AlignBottom);
    figures->addSpacing(23);
    figures->addLayout(column(m_rateLabel, label(captionName, text("IDS_CORRECT_RATE"), this)));
    figures->addSpacing(23);
    figures->addWidget(separator(this), 0, Qt::AlignBottom);
    figures->addSpacing(33);
    figures->addLayout(column(m_averageLabel, label(captionName, text("IDS_AVERAGE_TIME"), this)));

    m_chartView = new AnswerStatisticsChartView(this);
    m_detailBtn = new QPushButton(text("IDS_ANSWER_DETAIL"), this);
    m_detailBtn->setObjectName(QStringLiteral("CourseInfoBox_btm_cwBtn"));
    m_detailBtn->setFlat(true);
    m_detailBtn->setCursor(Qt::PointingHandCursor);
    m_detailBtn->setFocusPolicy(Qt::NoFocus);
    connect(m_detailBtn, &QPushButton::clicked, this, &AnswerStatisticsSummary::changePage);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(figures);
    layout->addSpacing(40);
    layout->addWidget(m_chartView, 0, Qt::AlignHCenter);
    layout->addWidget(m_detailBtn, 0, Qt::AlignHCenter);
    layout->addStretch();

    // Comes last because it writes to the three labels and the chart view, which must all exist.
    updateSummary(question, status);
}

// For question 1 and three students with 2, 1 and 0 answers, one has answered and the total is 3.
// An answer is correct only if the whole string equals the result, so part of a multiple choice
// does not count.
void AnswerStatisticsSummary::updateSummary(int question, const AnswerCardGadgetStatus &status)
{
    m_answered = 0;
    m_correct = 0;
    const QString result = status.card_result.value(question);
    for (const QVector<AnswerCardUserAnswer> &answers : status.user_answers_map) {
        // Also guards the at() below, which must not be called with an index beyond the list.
        if (answers.size() <= question)
            continue;
        ++m_answered;
        if (answers.at(question).answer == result)
            ++m_correct;
    }
    m_total = status.user_answers_map.size();
    m_average = calculateAverageTime(question, status);
    // Has to be set before updateChart(), because setChartData() picks the bar colours from it.
    m_result = result;
    updateUI();
    updateChart(question, status);
}

// Averages over those who answered, not over all participants. The whole-number division drops the
// fraction: 4000 ms and 7001 ms give 5500 ms.
QTime AnswerStatisticsSummary::calculateAverageTime(int question,
                                                    const AnswerCardGadgetStatus &status)
{
    qint64 sum = 0;
    int answered = 0;
    for (const QVector<AnswerCardUserAnswer> &answers : status.user_answers_map) {
        if (answers.size() <= question)
            continue;
        sum += AnswerStatisticsWidget::answerDurationMs(status, answers, question);
        ++answered;
    }
    // Avoids a division by zero while nobody has answered.
    if (answered == 0)
        return QTime(0, 0);
    return AnswerStatisticsWidget::getRealDisplayTime(
        AnswerStatisticsWidget::durationToTime(sum / answered));
}

// Counts letters, not students, so a multiple choice adds to several bars. Options "ABC" with the
// answers "A" and "AC" give A 2, B 0, C 1. The caller passes an empty map, as old counts of
// letters outside the options would remain.
void AnswerStatisticsSummary::collectChartData(int question,
                                               const AnswerCardGadgetStatus &status,
                                               QMap<QString, int> &counts)
{
    // Entered with zero first, so that options nobody chose still get a place on the chart.
    for (const QChar letter : status.card_option.value(question))
        counts.insert(QString(letter), 0);
    for (const QVector<AnswerCardUserAnswer> &answers : status.user_answers_map) {
        if (answers.size() <= question)
            continue;
        for (const QChar letter : answers.at(question).answer)
            ++counts[QString(letter)];
    }
}

// Each letter puts its count into one of two stacked sets and 0 into the other, which yields a
// single bar in the right colour. Counts A 2, B 0, C 1 with result "A" fill correct with 2, 0, 0
// and other with 0, 0, 1.
void AnswerStatisticsSummary::setChartData(QChart *chart, const QMap<QString, int> &counts)
{
    // The same chart is reused for every update; this removes and deletes the series of the
    // previous one.
    chart->removeAllSeries();
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundBrush(kChartBackground);
    chart->setMargins(QMargins(10, 0, 10, 0));

    auto *series = new QStackedBarSeries;
    series->setBarWidth(0.15);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    auto *other = new QBarSet(QString());
    auto *correct = new QBarSet(QString());
    other->setColor(kOtherColor);
    correct->setColor(kCorrectColor);
    for (QBarSet *set : {other, correct}) {
        set->setBorderColor(Qt::transparent);
        set->setLabelColor(kLabelColor);
    }
    int largest = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        // True for each letter of a multiple-choice result, so "AC" colours both the A and the C
        // bar as correct.
        const bool right = m_result.contains(it.key());
        *correct << (right ? it.value() : 0);
        *other << (right ? 0 : it.value());
        largest = qMax(largest, it.value());
    }
    series->append(other);
    series->append(correct);
    chart->addSeries(series);
    // Derives the axes from the series, so it must follow addSeries(); it also replaces the axes
    // left from the last update.
    chart->createDefaultAxes();

    const auto horizontal = chart->axes(Qt::Horizontal);
    if (auto *letters = qobject_cast<QBarCategoryAxis *>(horizontal.value(0))) {
        // keys() has the same sorted order as the loop that filled the sets, which keeps each
        // letter under its own bar.
        letters->setCategories(counts.keys());
        letters->setGridLineVisible(false);
        letters->setLabelsColor(kLabelColor);
    }
    const auto vertical = chart->axes(Qt::Vertical);
    if (auto *values = qobject_cast<QValueAxis *>(vertical.value(0))) {
        // The range ends at one and a half times the largest count, leaving room for the labels
        // above the bars: a largest count of 4 gives 0 to 6.
        values->setTickCount(2);
        // An empty chart still needs a range to draw its letters on.
        values->setRange(0, qMax(1.5 * largest, 1.0));
        values->setGridLineVisible(false);
        values->hide();
    }
}

// Starts from a fresh map each time, so counts do not add up over repeated updates.
void AnswerStatisticsSummary::updateChart(int question, const AnswerCardGadgetStatus &status)
{
    QMap<QString, int> counts;
    collectChartData(question, status, counts);
    setChartData(m_chartView->chart(), counts);
}

QChart *AnswerStatisticsSummary::chart() const
{
    return m_chartView->chart();
}

QString AnswerStatisticsSummary::countText() const
{
    return QStringLiteral("%1/%2").arg(m_answered).arg(m_total);
}

// Two correct answers among three participants give "66%". Without participants the rate is 0,
// which avoids dividing by zero, and the product is computed in 64 bits.
QString AnswerStatisticsSummary::rateText() const
{
    // Truncated, and counted against every participant, not only those who answered.
    const int rate = m_total <= 0 ? 0 : int(qint64(m_correct) * 100 / m_total);
    return QString::number(rate) + QLatin1Char('%');
}

QString AnswerStatisticsSummary::averageText() const
{
    return AnswerStatisticsWidget::timeText(m_average);
}

// Reads only the stored figures, so updateSummary() must have set them all before this call.
void AnswerStatisticsSummary::updateUI()
{
    m_countLabel->setText(countText());
    m_rateLabel->setText(rateText());
    m_averageLabel->setText(averageText());
}

} // namespace LS
