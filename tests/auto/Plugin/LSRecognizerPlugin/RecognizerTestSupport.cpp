/*
 * Draws the strokes the recogniser tests use, turns them into recogniser input, compares the
 * answers with expected corners and captures printed text. A path goes through sample(), whose
 * points are relative to the bounding box. The box corner it reports must be passed on to
 * verticesMatch() and describe(), which add it back so that expectations can be written in the
 * path's own coordinates.
 */
#include "RecognizerTestSupport.h"

#include <QStringList>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace RecognizerTest {

QPainterPath polyline(const QVector<QPointF> &points)
{
    // The list must hold at least one point, since front() is taken unconditionally.
    QPainterPath path(points.front());
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    return path;
}

QPainterPath ellipseArc(const QRectF &box, qreal startDegrees, qreal sweepDegrees)
{
    QPainterPath path;
    path.arcMoveTo(box, startDegrees);
    path.arcTo(box, startDegrees, sweepDegrees);
    return path;
}

LS::Plugin::RecognizerInput sample(const QPainterPath &path, QPointF *origin)
{
    const QRectF box = path.boundingRect();
    LS::Plugin::RecognizerInput input;
    input.width = box.width();
    input.height = box.height();
    const qreal length = path.length();
    // The end of the path is left out when its length is a multiple of 2: a length of 200 gives
    // 100 points, the last at 198. A path of length zero gives none.
    for (qreal d = 0; d < std::ceil(length); d += 2) {
        const QPointF p = path.pointAtPercent(path.percentAtLength(d)) - box.topLeft();
        input.points.push_back({p.x(), p.y()});
    }
    if (origin)
        *origin = box.topLeft();
    return input;
}

static bool
near(const LS::Plugin::RecognizerPoint &a, const QPointF &origin, const QPointF &b, qreal tolerance)
{
    return std::abs(a.x + origin.x() - b.x()) <= tolerance &&
           std::abs(a.y + origin.y() - b.y()) <= tolerance;
}

bool verticesMatch(const std::vector<LS::Plugin::RecognizerPoint> &actual,
                   const QPointF &origin,
                   const QVector<QPointF> &expected,
                   qreal tolerance,
                   bool ordered)
{
    if (actual.size() != size_t(expected.size()))
        return false;
    // Each actual vertex may serve one expected corner only, so two equal answers cannot cover two
    // corners.
    std::vector<bool> used(actual.size(), false);
    for (int i = 0; i < expected.size(); ++i) {
        bool found = false;
        for (size_t j = 0; j < actual.size() && !found; ++j) {
            if ((ordered && j != size_t(i)) || used[j])
                continue;
            if (near(actual[j], origin, expected.at(i), tolerance))
                found = used[j] = true;
        }
        if (!found)
            return false;
    }
    return true;
}

QString describe(const std::vector<LS::Plugin::RecognizerPoint> &vertices, const QPointF &origin)
{
    QStringList parts;
    for (const LS::Plugin::RecognizerPoint &p : vertices)
        parts << QStringLiteral("(%1, %2)").arg(p.x + origin.x()).arg(p.y + origin.y());
    return parts.join(QLatin1String(" "));
}

StdoutCapture::StdoutCapture()
{
    m_file.open();
    // Text buffered earlier must reach the real output first, or it would land in the capture.
    std::cout.flush();
    std::fflush(stdout);
    m_saved = dup(STDOUT_FILENO);
    dup2(m_file.handle(), STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture()
{
    finish();
}

QString StdoutCapture::finish()
{
    // A second call, such as the destructor's after an explicit finish(), changes nothing and
    // returns an empty string.
    if (m_saved < 0)
        return QString();
    std::cout.flush();
    std::fflush(stdout);
    dup2(m_saved, STDOUT_FILENO);
    close(m_saved);
    m_saved = -1;
    // The duplicated descriptor shares its offset with the file, so writing has moved it to the
    // end.
    m_file.seek(0);
    return QString::fromUtf8(m_file.readAll());
}

} // namespace RecognizerTest
