/*
 * Fills a student's option row from a letter string, with an exclusive button group unless several
 * choices are allowed. An earlier answer is put back by checking the button of each letter.
 */
#include "AnswerOptionChoiceWidget.h"

#include <QButtonGroup>

namespace LS {

AnswerOptionChoiceWidget::AnswerOptionChoiceWidget(const QString &options,
                                                   ChoiceType type,
                                                   QWidget *parent)
    : AnswerOptionWidget(parent), m_type(type)
{
    m_group->setExclusive(type != MultipleChoice);
    for (AnswerOptionBtn::Option option : AnswerOptionBtn::optionsFromString(options))
        addOption(option);
}

void AnswerOptionChoiceWidget::restoreCheckedOptions(const QString &answer)
{
    // Letters without a matching button are skipped; "AC" checks A and C.
    for (const QChar letter : answer) {
        for (AnswerOptionBtn *button : qAsConst(m_buttons)) {
            if (button->toString() == letter) {
                button->setChecked(true);
                break;
            }
        }
    }
    m_committed = true;
}

} // namespace LS
