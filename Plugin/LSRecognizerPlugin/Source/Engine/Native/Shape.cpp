/*
 * Analyses one stroke by geometry and fits vertices to the type finally chosen. classify comes
 * first: it clears the previous stroke, draws the new one into a small picture, searches it for
 * corners and names a type only for simple open strokes. Points, corners and lengths stay in
 * members that get_ratio, get_rect and get_response read later, so their answers concern the
 * stroke last classified. OpenCV exceptions in classify, get_ratio and get_response are caught
 * there and become NONE or a zero ratio.
 */
#include "Shape.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

const int kMargin = 10;
const int kDrawnSize = 90;
const int kClassifierPictureSize = 32;
const double kCornerDeviation = 7.5;
const double kPi = 3.1415926;

double distance(const CShape::MPoint &a, const CShape::MPoint &b)
{
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

// Angle at `corner` between the directions to `a` and `b`, in degrees, made positive.
double cornerAngle(const CShape::MPoint &corner, const CShape::MPoint &a, const CShape::MPoint &b)
{
    // Passing x before y mirrors both directions alike, which leaves the size of their difference
    // unchanged. Directions of 170 and -170 degrees differ by 340, which wraps to -20 and returns
    // 20, so the result stays between 0 and 180.
    double angle = std::atan2(double(a.x) - corner.x, double(a.y) - corner.y) -
                   std::atan2(double(b.x) - corner.x, double(b.y) - corner.y);
    if (angle > kPi)
        angle -= 2 * kPi;
    if (angle < -kPi)
        angle += 2 * kPi;
    return std::abs(angle * 180 / kPi);
}

// Both bounds are excluded and the tolerance is lopsided: 81 and 109 pass, 80 and 110 do not.
bool isRightAngle(double degrees)
{
    return degrees > 80 && degrees < 110;
}

// Two opposite corners of a box from two of its corners: smaller magnitudes first.
void appendBoxCorners(const cv::Point2f &p0,
                      const cv::Point2f &p2,
                      std::vector<CShape::MPoint> &out)
{
    // x and y are ordered independently, so either diagonal gives the same pair: (10, 80) and (60,
    // 20) become (10, 20) and (60, 80).
    const bool x0First = std::abs(p0.x) < std::abs(p2.x);
    const bool y0First = std::abs(p0.y) < std::abs(p2.y);
    out.push_back({int(x0First ? p0.x : p2.x), int(y0First ? p0.y : p2.y)});
    out.push_back({int(x0First ? p2.x : p0.x), int(y0First ? p2.y : p0.y)});
}

void appendBoxCorners(const cv::RotatedRect &box, std::vector<CShape::MPoint> &out)
{
    cv::Point2f corners[4];
    box.points(corners);
    // A fit of collinear points can come out without a finite box.
    for (const cv::Point2f &p : corners) {
        // Keeps the casts to int within range. The error raised here is caught in get_response,
        // which then reports NONE.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > 1e9f ||
            std::abs(p.y) > 1e9f)
            CV_Error(cv::Error::StsOutOfRange, "no finite box");
    }
    appendBoxCorners(corners[0], corners[2], out);
}

} // namespace

// If drawing fails before the new points are copied, m_points stays empty, and closed shapes are
// refused instead of being fitted to the previous stroke.
void Shape::reset()
{
    m_picture.release();
    m_points.clear();
    m_subsampled.clear();
    m_runMaxima.clear();
    m_verticesl.clear();
    m_cornerWindows.clear();
    m_firstPoint = {};
    m_lastPoint = {};
    m_chordLength = 0;
    m_arcLength = 0.0;
}

std::vector<cv::Point> Shape::contour() const
{
    std::vector<cv::Point> points;
    points.reserve(m_points.size());
    for (const CShape::MPoint &p : m_points)
        points.emplace_back(p.x, p.y);
    return points;
}

void Shape::get_cvmat(const CShape::Params &params)
{
    m_paddedWidth = params.width + 2 * kMargin;
    m_paddedHeight = params.height + 2 * kMargin;
    if (params.points.empty() || m_paddedWidth <= 0 || m_paddedHeight <= 0)
        CV_Error(cv::Error::StsBadArg, "stroke without points or extent");

    m_picture = cv::Mat(m_pictureSize, m_pictureSize, CV_8UC3, cv::Scalar::all(0));
    // The longer padded side becomes 90 pixels and the proportions are kept. A stroke of 160 by 80
    // is padded to 180 by 100, so the scale is 0.5 and the drawing 90 by 50; a point at x = 0
    // lands on pixel 5.
    const double scale = double(kDrawnSize) / std::max(m_paddedWidth, m_paddedHeight);
    const int scaledWidth = int(m_paddedWidth * scale);
    const int scaledHeight = int(m_paddedHeight * scale);
    cv::Mat scaled(scaledHeight, scaledWidth, CV_8UC3, cv::Scalar::all(0));

    m_points = params.points;
    for (size_t i = 0; i < m_points.size(); i += 3)
        m_subsampled.push_back(m_points[i]);

    // Points outside the box are clamped just outside the picture, where they draw nothing.
    const auto toPixel = [](int v, int padded, int scaledSize) {
        const double pixel = (double(v) + kMargin) / padded * scaledSize;
        return int(std::clamp(pixel, -2.0, scaledSize + 2.0));
    };
    for (const CShape::MPoint &p : m_points) {
        const cv::Point centre(toPixel(p.x, m_paddedWidth, scaledWidth),
                               toPixel(p.y, m_paddedHeight, scaledHeight));
        cv::circle(scaled, centre, 1, cv::Scalar(255, 255, 255), cv::FILLED, cv::LINE_AA);
    }

    // Measured over all points, not the subsampled ones, and as an open path, so the gap between
    // end and start is not counted. contour() reads m_points, which must be set by now.
    m_arcLength = cv::arcLength(contour(), false);
    m_firstPoint = m_points.front();
    m_lastPoint = m_points.back();

    const cv::Rect centred(m_pictureSize / 2 - scaledWidth / 2,
                           m_pictureSize / 2 - scaledHeight / 2, scaledWidth, scaledHeight);
    // The target region has the size and type of the source, so copyTo writes into m_picture
    // instead of allocating a new matrix.
    scaled.copyTo(m_picture(centred));
    cv::resize(m_picture, m_picture, cv::Size(kClassifierPictureSize, kClassifierPictureSize), 0, 0,
               cv::INTER_LINEAR);
}

// Slides a window of five subsampled points along the stroke and adds up how far the three inner
// ones lie from the chord between its ends. Each run of adjacent windows over the threshold yields
// one corner. m_verticesl is appended to but not cleared here, so reset must have run.
void Shape::get_vertice()
{
    m_runMaxima.clear();
    m_cornerWindows.clear();
    const int n = int(m_subsampled.size());
    if (n < 5)
        return;

    std::vector<double> deviations;
    for (int i = 0; i + 4 < n; ++i) {
        const CShape::MPoint &a = m_subsampled[size_t(i)];
        const CShape::MPoint &b = m_subsampled[size_t(i + 4)];
        const double dy = double(b.y) - a.y;
        const double dx = double(a.x) - b.x;
        const double c = double(a.y) * b.x - double(a.x) * b.y;
        const double chord = std::hypot(dx, dy);
        double deviation = 0.0;
        for (int k = 1; k <= 3; ++k) {
            const CShape::MPoint &p = m_subsampled[size_t(i + k)];
            // For (0,0), (10,0), (20,0), (20,10), (20,20) the chord is 28.3 long and the distances
            // are 7.1, 14.1 and 7.1. Their sum of 28.3 exceeds 7.5, so the window counts; a
            // straight one sums to 0.
            deviation += std::abs(dy * p.x + dx * p.y + c) / chord;
        }
        // A window whose ends meet has no chord (NaN) and never counts.
        if (deviation > kCornerDeviation) {
            deviations.push_back(deviation);
            m_cornerWindows.push_back(i);
        }
    }

    // Windows 3, 4, 5 and 9 form two runs and so give two corners. On equal deviations the
    // earliest window wins.
    size_t runStart = 0;
    while (runStart < m_cornerWindows.size()) {
        size_t best = runStart;
        size_t next = runStart + 1;
        while (next < m_cornerWindows.size() &&
               m_cornerWindows[next] == m_cornerWindows[next - 1] + 1) {
            if (deviations[next] > deviations[best])
                best = next;
            ++next;
        }
        m_runMaxima.push_back(deviations[best]);
        // The corner is the middle point of the best window, two after its start.
        m_verticesl.push_back(m_subsampled[size_t(m_cornerWindows[best] + 2)]);
        runStart = next;
    }
}

double Shape::straightness() const
{
    // Coinciding ends return 0.0, which also avoids dividing by a zero arc length when all points
    // coincide.
    const int chord = int(distance(m_firstPoint, m_lastPoint));
    return chord == 0 ? 0.0 : chord / m_arcLength;
}

CShape::DTYPE Shape::classify(const CShape::Params &params)
{
    reset();
    try {
        get_cvmat(params);
        get_vertice();
    } catch (const cv::Exception &) {
        return CShape::NONE;
    }

    m_chordLength = int(distance(m_firstPoint, m_lastPoint));
    const double r = straightness();
    // Strokes with two or three corners also end as NONE, through the last return.
    if (m_verticesl.size() >= 4)
        return CShape::NONE;
    if (m_verticesl.empty() && r > 0.95)
        return CShape::LINE;
    if (m_verticesl.size() == 1 && r > 0.2) {
        const CShape::MPoint &corner = m_verticesl.front();
        const double a = distance(m_firstPoint, corner);
        const double b = distance(corner, m_lastPoint);
        // The arc without the second leg approximates the path up to the corner, so this asks
        // whether the first leg is straight. With legs of 100 and 30 the arc is 130 and the test
        // gives 100 / 100; b / a is 0.3, an arrow. A second leg of 60 gives 0.6, a polyline.
        if (a / (m_arcLength - b) > 0.9)
            return b / a <= 0.4 ? CShape::ARROW : CShape::POLYLINE;
    }
    return CShape::NONE;
}

double Shape::get_ratio() const
{
    if (m_points.empty())
        return 0.0;
    try {
        cv::Point2f corners[4];
        cv::minAreaRect(contour()).points(corners);
        const cv::Point p0(cvRound(corners[0].x), cvRound(corners[0].y));
        const cv::Point p1(cvRound(corners[1].x), cvRound(corners[1].y));
        const cv::Point p3(cvRound(corners[3].x), cvRound(corners[3].y));
        const double a = cv::norm(p1 - p0);
        const double b = cv::norm(p3 - p0);
        const double longer = std::max(a, b);
        return longer == 0.0 ? 0.0 : std::min(a, b) / longer;
    } catch (const cv::Exception &) {
        return 0.0;
    }
}

CShape::DTYPE Shape::get_rect() const
{
    // The start point and three found corners make up the four corners; any other count cannot be
    // judged.
    if (m_verticesl.size() != 3 || m_points.empty())
        return CShape::NONE;
    const CShape::MPoint &s = m_firstPoint;
    const CShape::MPoint &c0 = m_verticesl[0];
    const CShape::MPoint &c1 = m_verticesl[1];
    const CShape::MPoint &c2 = m_verticesl[2];
    if (!isRightAngle(cornerAngle(c0, s, c1)) || !isRightAngle(cornerAngle(c1, c0, c2)))
        return CShape::QUADRILATERAL;
    // An upright first side has no finite slope, so it is answered before the division.
    if (c0.x == s.x)
        return CShape::RECTANGLE;
    const double slope = (double(c0.y) - s.y) / (double(c0.x) - s.x);
    return std::abs(slope) > 4 ? CShape::RECTANGLE : CShape::ROTATED_RECTANGLE;
}

void Shape::get_response(CShape::DTYPE type, CShape::Result &result)
{
    m_fitted.clear();
    // Only closed strokes can be closed shapes.
    if (type >= CShape::TRIANGLE && (m_points.empty() || straightness() > 0.2))
        type = CShape::NONE;

    try {
        switch (type) {
        case CShape::LINE:
            m_fitted = {m_firstPoint, m_lastPoint};
            break;
        case CShape::ARROW:
            // The arrow ends at the corner, leaving out the short second leg. Without a corner the
            // list stays empty, and execute rejects it by its vertex count.
            if (!m_verticesl.empty())
                m_fitted = {m_firstPoint, m_verticesl.front()};
            break;
        case CShape::POLYLINE:
            if (!m_verticesl.empty())
                m_fitted = {m_firstPoint, m_verticesl.front(), m_lastPoint};
            break;
        case CShape::TRIANGLE: {
            std::vector<cv::Point2f> triangle;
            cv::minEnclosingTriangle(contour(), triangle);
            for (const cv::Point2f &p : triangle)
                m_fitted.push_back({cvRound(p.x), cvRound(p.y)});
            break;
        }
        case CShape::RECTANGLE:
            appendBoxCorners(cv::minAreaRect(contour()), m_fitted);
            break;
        case CShape::ROTATED_RECTANGLE: {
            cv::Point2f corners[4];
            cv::minAreaRect(contour()).points(corners);
            for (const cv::Point2f &p : corners)
                m_fitted.push_back({cvRound(p.x), cvRound(p.y)});
            break;
        }
        case CShape::QUADRILATERAL:
            // The start point stands in for the fourth corner. Unless exactly three corners were
            // found, the total is not four and execute drops the result.
            m_fitted.push_back(m_firstPoint);
            m_fitted.insert(m_fitted.end(), m_verticesl.begin(), m_verticesl.end());
            break;
        case CShape::CIRCLE: {
            cv::Point2f centre;
            float radius = 0.0f;
            cv::minEnclosingCircle(contour(), centre, radius);
            // The circle is reported by its bounding box: centre (50, 50) with radius 20 gives
            // (30, 30) and (70, 70).
            m_fitted.push_back({int(centre.x - radius), int(centre.y - radius)});
            m_fitted.push_back({int(centre.x + radius), int(centre.y + radius)});
            break;
        }
        case CShape::ELLIPSE:
            appendBoxCorners(cv::fitEllipse(contour()), m_fitted);
            break;
        default:
            break;
        }
    } catch (const cv::Exception &) {
        // A degenerate stroke (too few points for a fit) is no shape.
        m_fitted.clear();
        type = CShape::NONE;
    }

    result.type = type;
    if (type <= CShape::ELLIPSE)
        result.vertices = m_fitted;
}
