/*
 * Loads the praise scene, hides the box on either button and then re-emits the click; the two
 * setters switch the buttons through root properties.
 */
#include "ClassroomWindow/Canvas/Toolbar/PraiseBoxView.h"

#include <QVariant>

namespace LS {

PraiseBoxView::PraiseBoxView(QWidget *anchor, QWidget *parent)
    : BoxView(QStringLiteral("Box/PraiseBoxView.qml"), anchor, parent)
{
    // The box closes before its owner acts on the choice.
    for (const char *signature : {"praiseCardButtonClicked()", "praiseListButtonClicked()"}) {
        // Slots run in the order they were connected, so hide() must be connected before the
        // forwarding.
        connectRoot(signature, this, "hide()");
        forwardRoot(signature);
    }
}

void PraiseBoxView::setPraiseCardButtonVisible(bool visible)
{
    setRootProperty("praiseCardButtonVisible", visible);
}

void PraiseBoxView::setPraiseListButtonVisible(bool visible)
{
    setRootProperty("praiseListButtonVisible", visible);
}

} // namespace LS
