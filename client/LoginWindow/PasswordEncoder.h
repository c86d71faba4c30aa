#pragma once

#include <QByteArray>

namespace LS {

// A reversible byte-wise mix of data with a key: applying it twice with the
// same key gives the data back.
class PasswordEncoder
{
public:
    static QByteArray encrypt(const QByteArray &key, const QByteArray &data);
};

} // namespace LS
