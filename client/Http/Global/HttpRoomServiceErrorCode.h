#pragma once

#include <QString>

namespace LS {

// User texts of the (negative) result codes of the room service.
class HttpRoomServiceErrorCode
{
public:
    static QString GetErrorCodeDetail(int code);
};

} // namespace LS
