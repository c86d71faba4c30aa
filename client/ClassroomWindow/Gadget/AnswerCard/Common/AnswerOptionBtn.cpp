/*
 * Maps between option values, letters and the buttons that show them. The conversions rest on
 * OptionA to OptionF being consecutive, and the constructor uses the same range to decide which
 * buttons can be checked.
 */
#include "AnswerOptionBtn.h"

namespace LS {

AnswerOptionBtn::AnswerOptionBtn(Option option, QWidget *parent)
    : QPushButton(parent), m_option(option)
{
    setFixedSize(46, 46);
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    const bool letter = option >= OptionA && option <= OptionF;
    setCheckable(letter);
    // Each letter gets its own object name, such as AnswerOptionBtn_C, by which a style sheet can
    // tell the buttons apart.
    if (letter)
        setObjectName(QStringLiteral("AnswerOptionBtn_") + letterOf(option));
    else if (option == AddOne)
        setObjectName(QStringLiteral("AnswerOptionBtn_AddOne"));
}

QString AnswerOptionBtn::letterOf(Option option)
{
    if (option < OptionA || option > OptionF)
        return QString();
    // OptionC is 3, so 'A' + (3 - 1) gives "C".
    return QString(QChar('A' + (option - OptionA)));
}

QString AnswerOptionBtn::toString() const
{
    return letterOf(m_option);
}

AnswerOptionBtn::Option AnswerOptionBtn::optionFromString(const QString &letter)
{
    if (letter.size() != 1)
        return NoOption;
    const QChar c = letter.at(0);
    if (c < QLatin1Char('A') || c > QLatin1Char('F'))
        return NoOption;
    return Option(OptionA + (c.unicode() - 'A'));
}

QVector<AnswerOptionBtn::Option> AnswerOptionBtn::optionsFromString(const QString &options)
{
    QVector<Option> result;
    if (options.isEmpty())
        return result;
    const Option last = optionFromString(options.right(1));
    if (last == NoOption)
        return result;
    // Only the last letter counts: "ABD" and "D" both give A, B, C and D.
    for (int o = OptionA; o <= last; ++o)
        result.append(Option(o));
    return result;
}

} // namespace LS
