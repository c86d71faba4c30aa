/*
 * Logs a failed check under the caller's file, line and function, then lets execution go on.
 */
#include "DebugUtility.h"

#include <QDebug>
#include <QMessageLogger>

void qLogAssertImpl(bool condition, const QString &message, const char *file, int line,
                    const char *function)
{
    if (condition)
        return;
    QMessageLogger(file, line, function).info().noquote() << "[Banned In Mac: ]" << message;
}
