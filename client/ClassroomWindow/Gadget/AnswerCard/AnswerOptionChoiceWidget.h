#pragma once

#include "ClassroomWindow/Gadget/AnswerCard/Common/AnswerOptionWidget.h"

namespace LS {

// The student's options of one question: one choice, or several when the question has
// more than one correct option.
class AnswerOptionChoiceWidget : public AnswerOptionWidget
{
    Q_OBJECT
public:
    enum ChoiceType { SingleChoice = 0, MultipleChoice = 1 };

    AnswerOptionChoiceWidget(const QString &options, ChoiceType type, QWidget *parent = nullptr);

    ChoiceType type() const { return m_type; }
    bool isCommitted() const { return m_committed; }
    void setCommitted() { m_committed = true; }
    // Checks the letters of an earlier answer; the page then counts as committed.
    void restoreCheckedOptions(const QString &answer);

private:
    const ChoiceType m_type;
    bool m_committed = false;
};

} // namespace LS
