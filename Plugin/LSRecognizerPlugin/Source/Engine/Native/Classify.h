#pragma once

#include "CShape.h"

#include <string>

namespace cv {
class Mat;
}

// Base of the stroke-picture classifiers: without a model nothing is recognised.
class Classify
{
public:
    virtual ~Classify() = default;
    virtual bool LoadModel(const std::string &folder);
    virtual CShape::DTYPE Detect(const cv::Mat &picture);
};
