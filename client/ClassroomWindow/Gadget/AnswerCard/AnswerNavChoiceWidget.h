#pragma once

#include "ClassroomWindow/Gadget/AnswerCard/Common/AnswerNavWidget.h"

namespace LS {

// The student's bar: which question of how many, and whether one or several options
// are asked for.
class AnswerNavChoiceWidget : public AnswerNavWidget
{
    Q_OBJECT
public:
    explicit AnswerNavChoiceWidget(QWidget *parent = nullptr);

    // number counts from 1; multiple is the question's choice type.
    void setChoiceText(bool multiple, int number, int count);
    // 一 to 五; empty for any other number.
    static QString numeral(int number);
};

} // namespace LS
