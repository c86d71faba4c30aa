#pragma once

#include "Classify.h"

#include <memory>

// Shows the stroke picture to the image classifier "shape.tflite" and maps its answer onto the
// stroke classes.
class ShapeClassifyTFlite : public Classify
{
public:
    ShapeClassifyTFlite();
    ~ShapeClassifyTFlite() override;

    bool LoadModel(const std::string &folder) override;
    CShape::DTYPE Detect(const cv::Mat &picture) override;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
