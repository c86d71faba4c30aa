/*
 * Supplies the fixed terminal type number that a code login sends.
 */
#include "TerminalTypeDef.h"

namespace LS {

int TerminalTypeDef::getLoginTerminalType()
{
    return 70;
}

} // namespace LS
