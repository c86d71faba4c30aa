#pragma once

// Checks that text from others is shown as it is: labels, tooltips and scene text items
// that take it for markup would draw pictures (and load them) instead of its characters.

#include <QLabel>
#include <QQuickItem>
#include <QString>
#include <QTextDocument>
#include <QtTest>

namespace LS {
namespace Test {

// Why the label does not show `expected` as it is, without a line break (where it elides,
// the text's start and an ellipsis); empty when it does.
inline QString literalProblem(const QLabel *label, const QString &expected)
{
    if (!label)
        return QStringLiteral("no label");
    const QString shown = label->text();
    if (label->textFormat() != Qt::PlainText &&
        (label->textFormat() != Qt::AutoText || Qt::mightBeRichText(shown)))
        return label->objectName() + QStringLiteral(" takes its text for markup: ") + shown;
    const QChar ellipsis(0x2026);
    const bool elided = shown.endsWith(ellipsis) && expected.startsWith(shown.chopped(1));
    if (!shown.contains(expected) && !elided)
        return label->objectName() + QStringLiteral(" shows ") + shown;
    if (shown.contains(QLatin1Char('\n')))
        return label->objectName() + QStringLiteral(" breaks it into lines");
    return QString();
}

// Fails the test where the label does not show the text as it is.
#define VERIFY_LITERAL(label, expected)                                                            \
    do {                                                                                           \
        const QString problem = LS::Test::literalProblem(label, expected);                         \
        QVERIFY2(problem.isEmpty(), qPrintable(problem));                                          \
    } while (false)

// The text a tooltip shows: tooltips guess whether their text is markup.
inline QString toolTipShown(const QString &toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

// Why the scene's text items holding `expected` do not show it as it is on one line, or
// why there is none; empty when they do.
inline QString quickTextProblem(QQuickItem *root, const QString &expected)
{
    QList<QQuickItem *> items{root};
    int found = 0;
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeFirst();
        if (!item)
            continue;
        items << item->childItems();
        if (!item->inherits("QQuickText") || item->property("text").toString() != expected)
            continue;
        ++found;
        if (item->property("textFormat").toInt() != Qt::PlainText)
            return item->objectName() + QStringLiteral(" takes its text for markup");
        if (item->property("lineCount").toInt() != 1)
            return item->objectName() + QStringLiteral(" takes more than a line");
    }
    return found ? QString() : QStringLiteral("no text item shows it");
}

} // namespace Test
} // namespace LS
