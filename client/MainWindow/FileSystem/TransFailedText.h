#pragma once

#include <QString>

namespace LS {

// Why a conversion failed, in one line: the page of a slide deck that broke it
// (result codes above 1000 carry 1000 plus the page), else by the file's kind.
QString transFailedHeadline(int code, const QString &fileName);

// The causes of a failed conversion, as shown under its headline. Starts with a blank
// line.
QString transFailedHelpText();

} // namespace LS
