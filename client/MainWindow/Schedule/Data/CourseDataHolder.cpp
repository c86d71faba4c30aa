#include "CourseDataHolder.h"

namespace LS {

CourseDataHolder *CourseDataHolder::getInstance()
{
    static CourseDataHolder instance;
    return &instance;
}

} // namespace LS
