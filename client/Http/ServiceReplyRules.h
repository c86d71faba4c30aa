#pragma once

#include "Common/Sync/ForeignText.h"
#include "Http/Global/HttpReply.h"
#include "Http/Global/JSONValueConverter.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QString>

#include <cmath>
#include <limits>

namespace LS {

// How the service clients read one value of a reply. Every reader looks a key
// up only when it is present; these decide what a present value gives.
namespace ServiceReplyRules {

// An integral JSON number within the signed 32-bit range, else the fallback.
inline qint32 number(const QJsonValue &value, qint32 fallback = 0)
{
    if (!value.isDouble())
        return fallback;
    const double d = value.toDouble();
    if (std::trunc(d) != d || d < std::numeric_limits<qint32>::min() ||
        d > std::numeric_limits<qint32>::max())
        return fallback;
    return qint32(d);
}

// Numbers rounded, decimal texts parsed (0 when they hold none), flags as 1 or 0.
inline qint64 conversion(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const double d = std::round(value.toDouble());
        if (!std::isfinite(d) || d < double(std::numeric_limits<qint64>::min()) ||
            d >= double(std::numeric_limits<qint64>::max()))
            return 0;
        return qint64(d);
    }
    case QJsonValue::String:
        return value.toString().trimmed().toLongLong();
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return 0;
    }
}

inline QString text(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

// A name that its owner chose, as every view shows it: bounded and on one line.
inline QString name(const QJsonValue &value)
{
    return ForeignText::name(text(value));
}

// Numbers and flags written as text; objects, arrays and null give the empty text.
inline QString textConversion(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (std::trunc(d) == d && std::abs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    default:
        return QString();
    }
}

// Runs read with the value of key when the object holds that key, so that an
// absent key leaves the member it fills as it was.
template<typename Read> void withKey(const QJsonObject &object, const char *key, Read read)
{
    const auto it = object.constFind(QLatin1String(key));
    if (it != object.constEnd())
        read(it.value());
}

// A result code: an integral number counts, anything else present is a failure
// (-1), never the success code 0. An absent key leaves the code as it was.
inline void readCode(const QJsonObject &object, qint32 &code)
{
    withKey(object, "code", [&code](const QJsonValue &value) { code = number(value, -1); });
}

// readCode for records read through a field table. The rest of the table is
// still read after a malformed code, as after any other code.
class CodeConverter : public ValueConverter<qint32>
{
public:
    bool convert(const QVariant &value, qint32 *out) const override
    {
        if (out)
            *out = number(QJsonValue::fromVariant(value), -1);
        return true;
    }
};

template<typename R> void registerCode(JSONValueConverter<R> *converter, qint32 R::*member)
{
    converter->registerField(QStringLiteral("code"), member, new CodeConverter);
}

// The code and text a failed transfer is reported with: the engine's, or the
// HTTP status when the transfer itself went through, so that a failure never
// carries the code 0.
inline int failureCode(const HttpReply &reply)
{
    return reply.error() != 0 ? reply.error() : reply.httpError();
}

inline QString failureText(const HttpReply &reply)
{
    if (reply.error() != 0)
        return QString::fromUtf8(reply.errorString());
    return QStringLiteral("HTTP status %1").arg(reply.httpError());
}

} // namespace ServiceReplyRules
} // namespace LS
