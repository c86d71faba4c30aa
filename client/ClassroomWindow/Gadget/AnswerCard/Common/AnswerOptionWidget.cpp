/*
 * Keeps a growing set of option buttons in a flow layout and reads the answer from their checked
 * states. addOption() enters a button in the layout, the list and the group together; the strings
 * are built from the list, and the group reports clicks.
 */
#include "AnswerOptionWidget.h"

#include "Common/FlowLayout.h"

#include <QButtonGroup>

namespace LS {
namespace {

constexpr int kMaxOptions = 6;
constexpr int kDefaultOptions = 4;

} // namespace

AnswerOptionWidget::AnswerOptionWidget(QWidget *parent) : QFrame(parent)
{
    m_flow = new FlowLayout(this, -1, 40, 20);
    m_flow->setContentsMargins(46, 0, 46, 0);
    m_group = new QButtonGroup(this);
    // Several options may be checked at once, for questions with more than one answer.
    m_group->setExclusive(false);
    connect(m_group, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &AnswerOptionWidget::onOptionClicked);
}

void AnswerOptionWidget::addDefaultOptions()
{
    // The cap in addNextOption() still holds, so a second call adds only E and F.
    for (int i = 0; i < kDefaultOptions; ++i)
        addNextOption();
}

QString AnswerOptionWidget::optionsString() const
{
    QString letters;
    for (const AnswerOptionBtn *button : m_buttons)
        letters += button->toString();
    return letters;
}

// Follows button order, not click order: checking C and then A gives "AC".
QString AnswerOptionWidget::resultsString() const
{
    QString letters;
    for (const AnswerOptionBtn *button : m_buttons) {
        if (button->isChecked())
            letters += button->toString();
    }
    return letters;
}

bool AnswerOptionWidget::isCommittable() const
{
    for (const AnswerOptionBtn *button : m_buttons) {
        if (button->isChecked())
            return true;
    }
    return false;
}

void AnswerOptionWidget::addNextOption()
{
    // With three buttons the next option is 4, OptionD. A seventh would be 7, which is NoOption.
    if (m_buttons.size() >= kMaxOptions)
        return;
    addOption(AnswerOptionBtn::Option(nextOption()));
}

void AnswerOptionWidget::addOption(AnswerOptionBtn::Option option)
{
    auto *button = new AnswerOptionBtn(option, this);
    button->installEventFilter(this);
    m_flow->addWidget(button);
    m_buttons.append(button);
    m_group->addButton(button);
}

void AnswerOptionWidget::onOptionClicked(QAbstractButton *button)
{
    emit commitableChanged(button->isChecked());
}

} // namespace LS
