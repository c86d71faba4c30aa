/*
 * Fades a named frame to 20 percent opacity through a graphics effect set on the whole widget.
 */
#include "AnswerSheetMaskView.h"

#include <QGraphicsOpacityEffect>

namespace LS {

AnswerSheetMaskView::AnswerSheetMaskView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("AnswerSheetMaskView"));
    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.2);
    setGraphicsEffect(effect);
}

} // namespace LS
