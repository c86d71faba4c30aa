#include "TransFailedText.h"

#include "Base/Locale.h"

namespace LS {

QString transFailedHelpText()
{
    const Locale *locale = Locale::GetInstance();
    QString text;
    for (int line = 2; line <= 8; ++line) {
        // The seventh line continues the sixth.
        text += line == 7 ? QStringLiteral("\n") : QStringLiteral("\n\n");
        text += locale->GetStringFromID(QStringLiteral("IDS_FS_TOOL_TIP_LINE%1").arg(line));
    }
    return text;
}

} // namespace LS
