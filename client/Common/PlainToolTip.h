#pragma once

#include <QString>
#include <QTextDocument>

namespace LS {

// A tooltip that shows the text as it is. Tooltips take text that looks like markup for
// markup, so such text goes in escaped, keeping its spaces and lines; other text is
// shown as it is anyway.
inline QString PlainToolTip(const QString &text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap) : text;
}

} // namespace LS
