#pragma once

#include <QColor>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>
#include <QString>

namespace LS {
namespace Test {

// The black mark every page carries, as fractions of the page: page i has it i tenths of
// the page's height lower (modulo the page), so a rendered page tells which page it is.
inline QRectF markRect(int page)
{
    const double top = 0.1 + 0.1 * (page % 5);
    return QRectF(0.25, top, 0.1, 0.08);
}

// A PDF of `pages` pages of `size` points each, written at 72 dots an inch (one unit a
// point), without margins.
inline bool makePdf(const QString &path, int pages, const QSizeF &size)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        const QRectF mark = markRect(i);
        painter.fillRect(QRectF(mark.x() * size.width(), mark.y() * size.height(),
                                mark.width() * size.width(), mark.height() * size.height()),
                         Qt::black);
    }
    return painter.end();
}

} // namespace Test
} // namespace LS
