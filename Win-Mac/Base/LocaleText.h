#pragma once

#include <QString>

namespace LS {

// The user-interface text of an "IDS_" key; empty, with a complaint in the log, for a key the
// loaded table lacks.
QString text(const char *id);
// The same text with its placeholder filled by a number.
QString text(const char *id, int value);

} // namespace LS
