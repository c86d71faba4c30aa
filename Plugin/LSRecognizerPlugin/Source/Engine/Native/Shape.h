#pragma once

#include "CShape.h"

#include <opencv2/core.hpp>

#include <vector>

// Geometric half of the recogniser: draws the picture the classifier looks at, finds the
// stroke's corners, decides what geometry alone can tell and fits the vertices of a class.
// Calls follow the decision flow: classify, then get_ratio or get_rect, then get_response.
class Shape
{
public:
    CShape::DTYPE classify(const CShape::Params &params);
    double get_ratio() const;
    CShape::DTYPE get_rect() const;
    void get_response(CShape::DTYPE type, CShape::Result &result);

    // The 32 x 32 stroke picture of the last classify (empty when it could not be drawn).
    const cv::Mat &picture() const { return m_picture; }
    const std::vector<CShape::MPoint> &corners() const { return m_verticesl; }

private:
    void reset();
    void get_cvmat(const CShape::Params &params);
    void get_vertice();
    double straightness() const;
    std::vector<cv::Point> contour() const;

    cv::Mat m_picture;
    int m_pictureSize = 100;
    std::vector<CShape::MPoint> m_points;
    std::vector<CShape::MPoint> m_fitted;
    std::vector<CShape::MPoint> m_subsampled;
    std::vector<double> m_runMaxima;
    std::vector<CShape::MPoint> m_verticesl;
    std::vector<int> m_cornerWindows;
    CShape::MPoint m_firstPoint;
    CShape::MPoint m_lastPoint;
    int m_paddedWidth = 0;
    int m_paddedHeight = 0;
    int m_chordLength = 0;
    double m_arcLength = 0.0;
};
