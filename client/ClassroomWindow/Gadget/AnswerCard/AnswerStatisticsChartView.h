#pragma once

#include <QtCharts/QChartView>

namespace LS {

// The bar chart of the chosen options.
class AnswerStatisticsChartView : public QtCharts::QChartView
{
    Q_OBJECT
public:
    explicit AnswerStatisticsChartView(QWidget *parent = nullptr);
};

} // namespace LS
