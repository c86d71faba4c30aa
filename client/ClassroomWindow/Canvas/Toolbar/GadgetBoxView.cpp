#include "ClassroomWindow/Canvas/Toolbar/GadgetBoxView.h"

namespace LS {

GadgetBoxView::GadgetBoxView(QWidget *anchor, QWidget *parent)
    : BoxView(QStringLiteral("Box/GadgetBoxView.qml"), anchor, parent)
{
    // The box closes before its owner opens the tool.
    for (const char *signature :
         {"answerCardButtonClicked()", "clockButtonClicked()", "diceButtonClicked()",
          "raceButtonClicked()", "answerSheetButtonClicked()", "screenShareButtonClicked()"}) {
        connectRoot(signature, this, "hide()");
        forwardRoot(signature);
    }
}

} // namespace LS
