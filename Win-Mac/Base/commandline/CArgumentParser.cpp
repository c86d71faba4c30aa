/*
 * Turns program arguments into map entries; a repeated key keeps its last value. The list overload
 * splits joined arguments and keeps bare words, while the argc/argv overload does neither.
 */
#include "CArgumentParser.h"

#include <QDebug>

namespace {

const QLatin1String kJoin("&&");
const QLatin1Char kAssign('=');

// Stores a piece of exactly one "="; anything else is not a pair.
bool StorePair(const QString &piece, QMap<QString, QString> &out)
{
    // "a=" gives two parts and is stored with an empty value, while "a=b=c" gives three and is
    // refused.
    const QStringList parts = piece.split(kAssign);
    if (parts.size() != 2)
        return false;
    out.insert(parts.at(0), parts.at(1));
    return true;
}

} // namespace

void CArgumentParser::ParseArguments(const QStringList &args, QMap<QString, QString> &out)
{
    qDebug() << "arguments: " << args;
    for (const QString &arg : args) {
        if (arg.contains(kJoin)) {
            const QStringList pieces = arg.split(kJoin);
            for (const QString &piece : pieces)
                StorePair(piece, out);
        } else if (arg.contains(kAssign)) {
            StorePair(arg, out);
        } else {
            // A bare word becomes a key with a null value; inside a joined argument it is dropped.
            out.insert(arg, QString());
        }
    }
}

void CArgumentParser::ParseArguments(int argc, char **argv, QMap<QString, QString> &out)
{
    for (int i = 0; i < argc; ++i)
        StorePair(QString::fromLocal8Bit(argv[i]), out);
}
