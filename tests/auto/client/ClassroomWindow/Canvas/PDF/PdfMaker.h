#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>
#include <QString>
#include <QVector>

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

// A one-page PDF whose page tree declares `declared` pages, padded with a comment to at least
// `size` bytes: what a damaged or hostile document may claim.
inline bool makeDeclaredPdf(const QString &path, int declared, int size)
{
    const QByteArray objects[] = {"<</Type/Catalog/Pages 2 0 R>>",
                                  "<</Type/Pages/Kids[3 0 R]/Count " +
                                      QByteArray::number(declared) + ">>",
                                  "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>"};
    QByteArray pdf = "%PDF-1.4\n";
    if (size > pdf.size() + 300)
        pdf += "%" + QByteArray(size - pdf.size() - 300, 'p') + "\n";
    QByteArray xref = "xref\n0 4\n0000000000 65535 f \n";
    int number = 1;
    for (const QByteArray &object : objects) {
        xref += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(number++) + " 0 obj\n" + object + "\nendobj\n";
    }
    const int start = pdf.size();
    // The cross-reference size vouches for as many objects as pages are declared.
    pdf += xref + "trailer\n<</Size " + QByteArray::number(declared + 1) +
           "/Root 1 0 R>>\nstartxref\n" + QByteArray::number(start) + "\n%%EOF\n";
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size();
}

// A PDF of the given objects, numbered from 1 (the first the catalogue), with its
// cross-reference table.
inline bool writePdf(const QString &path, const QVector<QByteArray> &objects)
{
    QByteArray pdf = "%PDF-1.4\n";
    QByteArray xref =
        "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    int number = 1;
    for (const QByteArray &object : objects) {
        xref += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(number++) + " 0 obj\n" + object + "\nendobj\n";
    }
    const int start = pdf.size();
    pdf += xref + "trailer\n<</Size " + QByteArray::number(objects.size() + 1) +
           "/Root 1 0 R>>\nstartxref\n" + QByteArray::number(start) + "\n%%EOF\n";
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size();
}

inline QByteArray pdfStream(const QByteArray &dictionary, const QByteArray &data)
{
    return "<<" + dictionary + "/Length " + QByteArray::number(data.size()) + ">>\nstream\n" +
           data + "\nendstream";
}

// A one-page PDF of 600 by 800 points that takes long to render: `fills` page-sized fills, each
// one operator, in changing greys.
inline bool makeHeavyPdf(const QString &path, int fills)
{
    QByteArray content;
    content.reserve(fills * 24);
    for (int i = 0; i < fills; ++i)
        content += QByteArray::number((i % 10) / 10.0, 'f', 1) + " g 0 0 600 800 re f\n";
    return writePdf(path, {"<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[3 0 R]/Count 1>>",
                           "<</Type/Page/Parent 2 0 R/MediaBox[0 0 600 800]/Contents 4 0 R>>",
                           pdfStream(QByteArray(), content)});
}

// A one-page PDF of 600 by 800 points that is one grey picture of `side` by `side` pixels, as a
// scanned page is: the renderer draws it in a single operator, with no point to stop at inside.
inline bool makePicturePdf(const QString &path, int side)
{
    // qCompress's zlib stream after its four bytes of length: what FlateDecode reads.
    const QByteArray pixels = qCompress(QByteArray(side * side, char(0x99)), 9).mid(4);
    const QByteArray size = QByteArray::number(side);
    return writePdf(
        path, {"<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[3 0 R]/Count 1>>",
               "<</Type/Page/Parent 2 0 R/MediaBox[0 0 600 800]/Resources<</XObject<</Im0 5 0 R>>>>"
               "/Contents 4 0 R>>",
               pdfStream(QByteArray(), "q 600 0 0 800 0 0 cm /Im0 Do Q\n"),
               pdfStream("/Type/XObject/Subtype/Image/Width " + size + "/Height " + size +
                             "/ColorSpace/DeviceGray/BitsPerComponent 8/Filter/FlateDecode",
                         pixels)});
}

} // namespace Test
} // namespace LS
