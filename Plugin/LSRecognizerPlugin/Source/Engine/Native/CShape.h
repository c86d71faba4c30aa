#pragma once

#include <vector>

// Integer stroke records used inside the recogniser.
class CShape
{
public:
    struct MPoint
    {
        int x = 0;
        int y = 0;
    };

    struct Params
    {
        std::vector<MPoint> points;
        int width = 0;
        int height = 0;
    };

    // Stroke classes. Lines, arrows and two-segment polylines come from geometry; the others
    // from the model, refined by geometry.
    enum DTYPE {
        LINE = 0,
        ARROW = 1,
        POLYLINE = 2,
        TRIANGLE = 3,
        RECTANGLE = 4,
        ROTATED_RECTANGLE = 5,
        QUADRILATERAL = 6,
        CIRCLE = 7,
        ELLIPSE = 8,
        MODEL_CLASS_9 = 9,
        MODEL_CLASS_10 = 10,
        MODEL_CLASS_11 = 11,
        NONE = 12
    };

    struct Result
    {
        DTYPE type = NONE;
        std::vector<MPoint> vertices;
    };
};
