#pragma once

#include "Base/Locale.h"

#include <QApplication>
#include <QFile>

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

} // namespace Test
} // namespace LS
