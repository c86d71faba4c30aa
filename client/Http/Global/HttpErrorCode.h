#pragma once

#include <QString>

namespace LS {

// User texts of the result codes of the REST services.
class HttpErrorCode
{
public:
    // From code 91 on the service words its own message; below, the client's text
    // for the code, or the unknown-code text with the number.
    static QString GetErrorCodeDetail(int code, const QString &message);
};

} // namespace LS
