/*
 * Builds the rich-text line of the student's bar from localized pieces: question number and choice
 * type in blue, then the prompt and the question count. Both numbers pass through numeral(), so a
 * count outside 1 to 5 leaves its place empty.
 */
#include "AnswerNavChoiceWidget.h"

#include "Base/LocaleText.h"

namespace LS {
AnswerNavChoiceWidget::AnswerNavChoiceWidget(QWidget *parent) : AnswerNavWidget(parent)
{
    setCloseBtnEnabled(false);
}

QString AnswerNavChoiceWidget::numeral(int number)
{
    static const char *const kNumerals[] = {"IDS_ONE", "IDS_TWO", "IDS_THREE", "IDS_FOUR",
                                            "IDS_FIVE"};
    if (number < 1 || number > 5)
        return QString();
    return text(kNumerals[number - 1]);
}

void AnswerNavChoiceWidget::setChoiceText(bool multiple, int number, int count)
{
    QString label = QStringLiteral("<font color=\"#4BB8FF\">");
    // A number of 0 or less drops the topic part, and the label then begins with the bracketed
    // choice type.
    if (number > 0)
        label += text("IDS_TOPIC_NUMBER").arg(numeral(number));
    label += QLatin1Char('(') + text(multiple ? "IDS_MULTI_CHOICE" : "IDS_SINGLE_CHOICE") +
             QLatin1Char(')') + QStringLiteral("</font>") + text("IDS_CHOICE_ANSWER") +
             QStringLiteral("     ") + text("IDS_TOPIC_COUNT").arg(numeral(count));
    setLabelText(label);
}

} // namespace LS
