/*
 * Samples a drawn path into points, passes them to the shared plug-in and returns the type and
 * vertices it finds. Instances are counted: the first constructor creates the plug-in and the last
 * destructor drops it. In between, each instance holds a weak reference, so it never keeps the
 * recogniser alive itself.
 */
#include "Recognizer.h"

#include "IRecognizer.h"

#include <QPainterPath>

#include <cmath>
#include <memory>

namespace LS {
namespace {

const qreal kShortestStroke = 50;
const qreal kLongestStroke = 5000;
const qreal kSampleStep = 2;

// Owned here so that a plug-in still held when the program ends is released then.
std::unique_ptr<RecognizerPlugin> &plugin()
{
    static std::unique_ptr<RecognizerPlugin> instance;
    return instance;
}

} // namespace

int Recognizer::m_recognizerCount = 0;

Recognizer::Recognizer()
{
    if (m_recognizerCount++ == 0)
        plugin().reset(new RecognizerPlugin);
    // Null if the library or its two functions could not be loaded; recognize() then returns a
    // default result.
    m_recognizer = plugin()->createRecognizer();
}

Recognizer::~Recognizer()
{
    if (--m_recognizerCount == 0)
        plugin().reset();
    m_recognizer.clear();
}

bool Recognizer::isPluginLoaded()
{
    return plugin() != nullptr;
}

RecognizerResult Recognizer::recognize(const QPainterPath &path) const
{
    RecognizerResult result;
    const qreal length = path.length();
    if (length < kShortestStroke || length > kLongestStroke)
        return result;
    // Held for the call, so that the last board going away cannot pull it from under us.
    const QSharedPointer<Plugin::IRecognizer> recognizer = m_recognizer.toStrongRef();
    if (!recognizer)
        return result;
    const QRectF bounds = path.boundingRect();
    Plugin::RecognizerInput input;
    input.width = bounds.width();
    input.height = bounds.height();
    const qreal end = std::ceil(length);
    input.points.reserve(size_t(end / kSampleStep) + 1);
    // Steps along arc length: a length of 100.5 rounds up to 101, so d runs 0, 2 ... 100, giving
    // the 51 points reserved above.
    for (qreal d = 0; d < end; d += kSampleStep) {
        const QPointF point = path.pointAtPercent(path.percentAtLength(d)) - bounds.topLeft();
        input.points.push_back({point.x(), point.y()});
    }
    Plugin::RecognizerOutput output;
    if (!recognizer->execute(input, output))
        return result;
    result.type = output.type;
    // Vertices come back relative to the bounding box's corner, as the points were sent, so the
    // offset is added again.
    for (const Plugin::RecognizerPoint &vertex : output.vertices)
        result.vertices.append(QPointF(vertex.x, vertex.y) + bounds.topLeft());
    return result;
}

} // namespace LS
