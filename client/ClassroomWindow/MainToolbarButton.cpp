/*
 * Fades a button by putting a half-opacity effect on it. The effect is itself the faded state:
 * isFaded() looks for it, so no other graphics effect may be set on such a button.
 */
#include "ClassroomWindow/MainToolbarButton.h"

#include <QGraphicsOpacityEffect>

namespace LS {

MainToolbarButton::MainToolbarButton(QWidget *parent) : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
}

void MainToolbarButton::setFaded(bool faded)
{
    if (faded) {
        auto *effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0.5);
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, faded);
}

bool MainToolbarButton::isFaded() const
{
    return graphicsEffect() != nullptr;
}

} // namespace LS
