/*
 * XORs data with a repeating key, so the same call both hides and restores a remembered password.
 */
#include "PasswordEncoder.h"

namespace LS {

QByteArray PasswordEncoder::encrypt(const QByteArray &key, const QByteArray &data)
{
    if (key.isEmpty() || data.isEmpty())
        return QByteArray();
    QByteArray result(data);
    // With a key of 3 bytes, data byte 4 meets key byte 1.
    for (int i = 0; i < result.size(); ++i)
        result[i] = char(result.at(i) ^ key.at(i % key.size()));
    return result;
}

} // namespace LS
