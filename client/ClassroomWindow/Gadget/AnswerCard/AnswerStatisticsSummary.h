#pragma once

#include "Http/Gadget/GadgetRecords.h"

#include <QFrame>
#include <QMap>
#include <QTime>

class QLabel;
class QPushButton;

namespace QtCharts {
class QChart;
}

namespace LS {

class AnswerStatisticsChartView;

// The figures of one question: how many answered, how many of all participants got it
// right, the average time, and a bar chart of the chosen options.
class AnswerStatisticsSummary : public QFrame
{
    Q_OBJECT
public:
    AnswerStatisticsSummary(int question,
                            const LS::AnswerCardGadgetStatus &status,
                            QWidget *parent = nullptr);

    void updateSummary(int question, const LS::AnswerCardGadgetStatus &status);
    // The average over those who answered, after the display rule; 00:00 with nobody.
    static QTime calculateAverageTime(int question, const LS::AnswerCardGadgetStatus &status);
    // Per letter how often it was chosen: the question's letters from 0, a multiple
    // answer counting once per letter.
    static void collectChartData(int question,
                                 const LS::AnswerCardGadgetStatus &status,
                                 QMap<QString, int> &counts);
    // The correct letters in the correct colour, the others in the other.
    void setChartData(QtCharts::QChart *chart, const QMap<QString, int> &counts);
    void updateChart(int question, const LS::AnswerCardGadgetStatus &status);
    void updateUI();

    // "3/10", "30%" and "01:00" as shown.
    QString countText() const;
    QString rateText() const;
    QString averageText() const;
    QtCharts::QChart *chart() const;
    QPushButton *detailButton() const { return m_detailBtn; }

signals:
    void changePage();

private:
    int m_answered = 0;
    int m_total = 0;
    int m_correct = 0;
    QTime m_average = QTime(0, 0);
    QString m_result;

    QLabel *m_countLabel = nullptr;
    QLabel *m_rateLabel = nullptr;
    QLabel *m_averageLabel = nullptr;
    AnswerStatisticsChartView *m_chartView = nullptr;
    QPushButton *m_detailBtn = nullptr;
};

} // namespace LS
