/*
 * Declares the toolbox's six tool signals, whose signatures must match the scene root's because
 * the two are connected by text.
 */
#pragma once

#include "ClassroomWindow/Canvas/Toolbar/BoxView.h"

namespace LS {

// The teacher's toolbox of classroom tools.
class GadgetBoxView : public BoxView
{
    Q_OBJECT

public:
    GadgetBoxView(QWidget *anchor, QWidget *parent);

signals:
    void answerCardButtonClicked();
    void clockButtonClicked();
    void diceButtonClicked();
    void raceButtonClicked();
    void answerSheetButtonClicked();
    void screenShareButtonClicked();
};

} // namespace LS
