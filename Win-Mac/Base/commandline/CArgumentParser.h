#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Reads key=value program arguments; one argument may join several pairs with "&&".
class CArgumentParser
{
public:
    static void ParseArguments(const QStringList &args, QMap<QString, QString> &out);
    static void ParseArguments(int argc, char **argv, QMap<QString, QString> &out);
};
