/*
 * Fixes the size, background and smoothing of the view whose chart AnswerStatisticsSummary fills;
 * dragging a rectangle zooms into it.
 */
#include "AnswerStatisticsChartView.h"

namespace LS {

AnswerStatisticsChartView::AnswerStatisticsChartView(QWidget *parent) : QtCharts::QChartView(parent)
{
    setFixedSize(360, 190);
    setBackgroundBrush(QColor(238, 241, 245));
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::RectangleRubberBand);
    setContentsMargins(0, 0, 0, 0);
    setFrameShape(QFrame::NoFrame);
}

} // namespace LS
