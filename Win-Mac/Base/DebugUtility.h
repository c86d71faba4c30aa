#pragma once

#include <QString>

// Assertion-style check that never aborts: a false condition leaves one info line.
void qLogAssertImpl(bool condition, const QString &message, const char *file, int line,
                    const char *function);

#define qLogAssert(cond, msg) qLogAssertImpl(bool(cond), (msg), __FILE__, __LINE__, Q_FUNC_INFO)
