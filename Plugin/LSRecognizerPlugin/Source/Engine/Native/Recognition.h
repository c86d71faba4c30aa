#pragma once

#include "CShape.h"

#include <memory>
#include <string>

class Shape;
class ShapeClassifyTFlite;

// The decision flow: geometry first, the model where geometry cannot decide, then geometry
// again to check the model's answer and fit the vertices.
class Recognition
{
public:
    Recognition();
    ~Recognition();

    bool init(const std::string &modelFolder);
    void destory();
    int recognition(const CShape::Params &params, CShape::Result &result);

private:
    std::unique_ptr<Shape> m_shape;
    std::unique_ptr<ShapeClassifyTFlite> m_classifier;
};
