#pragma once

#include "IRecognizer.h"

#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QTemporaryFile>
#include <QVector>

namespace RecognizerTest {

QPainterPath polyline(const QVector<QPointF> &points);
// An arc of the ellipse in `box`, starting at `startDegrees` (0 is the rightmost point).
QPainterPath ellipseArc(const QRectF &box, qreal startDegrees, qreal sweepDegrees);

// The stroke as the board hands it over: sampled every 2 units of length, relative to the
// bounding box. `origin` receives the box's top-left corner.
LS::Plugin::RecognizerInput sample(const QPainterPath &path, QPointF *origin = nullptr);

// Whether `actual` (relative to `origin`) matches `expected` within `tolerance`, in order or,
// for closed polylines, in any order.
bool verticesMatch(const std::vector<LS::Plugin::RecognizerPoint> &actual,
                   const QPointF &origin,
                   const QVector<QPointF> &expected,
                   qreal tolerance,
                   bool ordered);
QString describe(const std::vector<LS::Plugin::RecognizerPoint> &vertices, const QPointF &origin);

// Collects what the recogniser prints on standard output while it lives.
class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();
    QString finish();

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace RecognizerTest
