#include "ClassroomWindowNotifier.h"

namespace LS {

ClassroomWindowNotifier *ClassroomWindowNotifier::getInstance()
{
    static ClassroomWindowNotifier *instance = new ClassroomWindowNotifier;
    return instance;
}

} // namespace LS
