/*
 * Adapts the recogniser to the plugin interface. A stroke in doubles is checked and truncated to
 * integer parameters, passed through Recognition, and its result is accepted only if it meets the
 * rule for its type; then the board code and vertices go to the caller. The exported functions at
 * the end create and delete the engine.
 */
#include "RecognizerEngine.h"

#include "Recognition.h"

#include <cmath>
#include <new>

namespace LS {
namespace Plugin {

namespace {

// Board shape codes.
const int kNoShape = -1;
const int kLine = 1;
const int kArrow = 2;
const int kEllipse = 3;
const int kRectangle = 4;
const int kClosedPolyline = 51;
const int kOpenPolyline = 52;

// The corner search needs five subsampled points, one every three stroke points.
const size_t kMinimumPoints = 13;
// Coordinates are truncated to int and padded; larger ones are no stroke from a board.
const double kCoordinateLimit = 1 << 30;

// What a result must satisfy before it is reported: the board code it maps to and the exact number
// of vertices that code needs.
struct OutputRule
{
    int type;
    size_t vertexCount;
    bool ascendingCorners; // the first vertex above and left of the second
};

bool outputRule(CShape::DTYPE type, OutputRule &rule)
{
    switch (type) {
    case CShape::LINE:
        rule = {kLine, 2, false};
        return true;
    case CShape::ARROW:
        rule = {kArrow, 2, false};
        return true;
    case CShape::POLYLINE:
        rule = {kOpenPolyline, 3, false};
        return true;
    case CShape::TRIANGLE:
        rule = {kClosedPolyline, 3, false};
        return true;
    case CShape::RECTANGLE:
        rule = {kRectangle, 2, true};
        return true;
    // The board's rectangle is given by two corners and cannot express a tilt, so these go out as
    // closed polylines of four points.
    case CShape::ROTATED_RECTANGLE:
    case CShape::QUADRILATERAL:
        rule = {kClosedPolyline, 4, false};
        return true;
    case CShape::CIRCLE:
    case CShape::ELLIPSE:
        rule = {kEllipse, 2, true};
        return true;
    default:
        return false;
    }
}

bool toCoordinate(double value, int &coordinate)
{
    // The check must precede the cast, because converting NaN or an out-of-range double to int is
    // undefined. The cast drops the fraction towards zero: 3.7 becomes 3 and -3.7 becomes -3.
    if (!std::isfinite(value) || std::abs(value) >= kCoordinateLimit)
        return false;
    coordinate = int(value);
    return true;
}

bool toParams(const RecognizerInput &input, CShape::Params &params)
{
    if (input.points.size() < kMinimumPoints)
        return false;
    if (!toCoordinate(input.width, params.width) || !toCoordinate(input.height, params.height))
        return false;
    params.points.reserve(input.points.size());
    for (const RecognizerPoint &point : input.points) {
        CShape::MPoint p;
        if (!toCoordinate(point.x, p.x) || !toCoordinate(point.y, p.y))
            return false;
        params.points.push_back(p);
    }
    return true;
}

} // namespace

RecognizerEngine::RecognizerEngine() : m_recognition(std::make_unique<Recognition>()) {}

RecognizerEngine::~RecognizerEngine() = default;

bool RecognizerEngine::init(const std::string &modelFolder)
{
    return m_recognition && m_recognition->init(modelFolder);
}

// The engine stays usable as an object: a later execute returns true with type -1, while a later
// init returns false.
void RecognizerEngine::uninit()
{
    if (m_recognition)
        m_recognition->destory();
}

// True means the stroke was processed, not that a shape was found; callers must look at the type,
// which stays -1 for a stroke that was refused. Vertices are appended, so the caller's list has to
// start empty.
bool RecognizerEngine::execute(const RecognizerInput &input, RecognizerOutput &output)
{
    if (!m_recognition)
        return false;

    output.type = kNoShape;
    CShape::Params params;
    CShape::Result result;
    try {
        if (!toParams(input, params))
            return true;
        m_recognition->recognition(params, result);
    } catch (const std::exception &) {
        // Nothing may escape into the client; a stroke that failed is no shape.
        return true;
    }

    OutputRule rule;
    // The order matters: the rule is filled in only when outputRule succeeds, and the count must
    // match before vertices 0 and 1 are read below.
    if (!outputRule(result.type, rule) || result.vertices.size() != rule.vertexCount)
        return true;
    // Drops boxes without extent: (30, 30) and (70, 70) pass, but (30, 30) and (30, 70) have no
    // width and leave the type at -1.
    if (rule.ascendingCorners && !(result.vertices[0].x < result.vertices[1].x &&
                                   result.vertices[0].y < result.vertices[1].y))
        return true;

    output.type = rule.type;
    for (const CShape::MPoint &vertex : result.vertices)
        output.vertices.push_back({double(vertex.x), double(vertex.y)});
    return true;
}

} // namespace Plugin
} // namespace LS

LS::Plugin::IRecognizer *createRecognizer()
{
    // An exception must not cross the C entry point, so a failed construction is reported as null.
    try {
        return new LS::Plugin::RecognizerEngine;
    } catch (const std::exception &) {
        return nullptr;
    }
}

// The engine was allocated with new in this library, so it is deleted here too, through the
// interface's virtual destructor.
void destroyRecognizer(LS::Plugin::IRecognizer *recognizer)
{
    delete recognizer;
}
