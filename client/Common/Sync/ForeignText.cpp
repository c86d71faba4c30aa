#include "Common/Sync/ForeignText.h"

namespace LS {
namespace ForeignText {
namespace {

constexpr char16_t kEllipsis = 0x2026;
constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;

// Embeddings, overrides and isolates; the marks (LRM, RLM, ALM) only weigh as letters do.
bool isDirectionControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

bool breaksTheLine(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// Every UTF-16 unit takes at most three bytes (four bytes give two units), so this many bytes
// hold `bound` units and one more, whatever the characters.
qsizetype bytesFor(int bound)
{
    return qsizetype(bound) * 3 + 4;
}

// The first units of `text` and an ellipsis, `bound` units in all.
QString cutTo(const QString &text, int bound)
{
    int keep = qMin(text.size(), bound - 1);
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(kEllipsis);
}

QString finishName(const QString &line, bool whole, bool *cutOff)
{
    const bool longer = !whole || line.size() > kNameLength;
    if (cutOff)
        *cutOff = longer;
    return longer ? cutTo(line, kNameLength) : line;
}

} // namespace

QString decodeBounded(const char *utf8, qsizetype size, int bound, bool *whole)
{
    const qsizetype take = qMin(size, bytesFor(bound));
    *whole = take == size;
    return utf8 && take > 0 ? QString::fromUtf8(utf8, int(take)) : QString();
}

QString cut(const QString &text, int bound)
{
    return text.size() <= bound ? text : cutTo(text, bound);
}

QString oneLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        if (!isDirectionControl(c))
            line += breaksTheLine(c) ? QChar(QLatin1Char(' ')) : c;
    }
    return line.simplified();
}

QString name(const char *utf8, qsizetype size, bool *cutOff)
{
    bool whole = true;
    const QString start = decodeBounded(utf8, size, kNameLength, &whole);
    return finishName(oneLine(start), whole, cutOff);
}

QString name(const std::string &utf8, bool *cutOff)
{
    return name(utf8.data(), qsizetype(utf8.size()), cutOff);
}

QString name(const QString &text, bool *cutOff)
{
    const qsizetype enough = bytesFor(kNameLength);
    return finishName(oneLine(text.left(int(enough))), text.size() <= enough, cutOff);
}

QString isolated(const QString &name)
{
    if (name.isEmpty())
        return name;
    return QChar(kFirstStrongIsolate) + name + QChar(kPopDirectionalIsolate);
}

} // namespace ForeignText
} // namespace LS
