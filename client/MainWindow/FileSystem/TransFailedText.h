#pragma once

#include <QString>

namespace LS {

// The causes of a failed conversion, as shown under its headline. Starts with a blank
// line.
QString transFailedHelpText();

} // namespace LS
