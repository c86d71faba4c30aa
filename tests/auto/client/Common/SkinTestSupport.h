#pragma once

#include "Base/Locale.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QGlyphRun>
#include <QTextLayout>
#include <QWidget>

namespace LS {
namespace Test {

// The application style sheet and the client's texts, as the client loads them.
inline void applySkin()
{
    Locale::GetInstance()->Init(QStringLiteral(":/Locales/zh-CN.txt"));
    QFile css(QStringLiteral(":/skin.css"));
    if (css.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
}

// True when every character of `text` is drawn from a real glyph of `font`, fallbacks
// included; glyph 0 is the empty "missing" box.
inline bool drawnWithRealGlyphs(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.isEmpty())
        return false;
    for (const QGlyphRun &run : runs) {
        for (quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0)
                return false;
        }
    }
    return true;
}

inline bool drawnWithRealGlyphs(const QWidget *widget, const QString &text)
{
    return drawnWithRealGlyphs(widget->font(), text);
}

} // namespace Test
} // namespace LS
