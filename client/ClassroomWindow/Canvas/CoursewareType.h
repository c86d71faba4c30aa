#pragma once

namespace LS {

// The kinds of courseware, stored and sent as integers.
enum CoursewareType {
    CW_UNKNOWN = 0,
    CW_BOARD = 1,
    CW_PDF = 2,
    CW_WORD = 3,
    CW_PPT = 4,
    CW_AUDIO = 5,
    CW_VIDEO = 6,
    CW_H5 = 7,
    CW_IMAGE = 8,
};

} // namespace LS
