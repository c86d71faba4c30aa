/*
 * Defaults for a classifier without a model: loading fails and detection gives NONE.
 */
#include "Classify.h"

bool Classify::LoadModel(const std::string &)
{
    return false;
}

CShape::DTYPE Classify::Detect(const cv::Mat &)
{
    return CShape::NONE;
}
