#pragma once

namespace LS {

// How this client names itself to the user service.
class TerminalTypeDef
{
public:
    static int getLoginTerminalType();
};

} // namespace LS
