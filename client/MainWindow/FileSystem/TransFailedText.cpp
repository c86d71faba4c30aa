/*
 * Builds the localized texts for a failed conversion: a one-line reason and the list of possible
 * causes, both looked up by string ID.
 */
#include "TransFailedText.h"

#include "ClassroomWindow/Canvas/CoursewareType.h"

#include "Base/Locale.h"

#include <QFileInfo>

namespace LS {

QString transFailedHeadline(int code, const QString &fileName)
{
    const Locale *locale = Locale::GetInstance();
    // Code 1007 names page 7. Exactly 1000 carries no page and falls through to the texts chosen
    // by file suffix.
    if (code > 1000)
        return locale->GetStringFromID(QStringLiteral("IDS_FS_TOOL_TIP_LINE1")).arg(code - 1000);
    const bool slideDeck = GetCoursewareTypeBySuffix(QFileInfo(fileName).suffix()) == CW_PPT;
    return locale->GetStringFromID(slideDeck ? QStringLiteral("IDS_FS_TOOL_TIP_LINE1_V2")
                                             : QStringLiteral("IDS_FS_TOOL_TIP_LINE1_V3"));
}

QString transFailedHelpText()
{
    const Locale *locale = Locale::GetInstance();
    QString text;
    // The line number becomes part of the string ID, so the IDs must stay consecutive from 2 to 8.
    // Separators come before each line, hence the leading blank line and no trailing one.
    for (int line = 2; line <= 8; ++line) {
        // The seventh line continues the sixth.
        text += line == 7 ? QStringLiteral("\n") : QStringLiteral("\n\n");
        text += locale->GetStringFromID(QStringLiteral("IDS_FS_TOOL_TIP_LINE%1").arg(line));
    }
    return text;
}

} // namespace LS
