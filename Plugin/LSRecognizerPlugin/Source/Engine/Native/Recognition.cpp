/*
 * Settles the type of one stroke, then has it fitted with vertices. Shape's classify must run
 * first, because the picture, the ratio and the corners used afterwards all belong to the stroke
 * it last took in.
 */
#include "Recognition.h"

#include "Shape.h"
#include "ShapeClassifyTFlite.h"

Recognition::Recognition()
    : m_shape(std::make_unique<Shape>()), m_classifier(std::make_unique<ShapeClassifyTFlite>())
{
}

Recognition::~Recognition() = default;

bool Recognition::init(const std::string &modelFolder)
{
    return m_classifier && m_classifier->LoadModel(modelFolder);
}

// This is final: afterwards init returns false and recognition reports NONE, since neither member
// is created again.
void Recognition::destory()
{
    m_shape.reset();
    m_classifier.reset();
}

int Recognition::recognition(const CShape::Params &params, CShape::Result &result)
{
    if (!m_shape) {
        result.type = CShape::NONE;
        return 1;
    }

    CShape::DTYPE type = m_shape->classify(params);
    if (type == CShape::NONE && m_classifier)
        type = m_classifier->Detect(m_shape->picture());
    // A bounding box of 100 by 85 gives 0.85 and stays a circle; 100 by 80 gives 0.8 and becomes
    // an ellipse.
    if (type == CShape::CIRCLE)
        type = m_shape->get_ratio() > 0.8 ? CShape::CIRCLE : CShape::ELLIPSE;
    else if (type == CShape::ROTATED_RECTANGLE)
        type = m_shape->get_rect();
    m_shape->get_response(type, result);
    return 1;
}
