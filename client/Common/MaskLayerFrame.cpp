/*
 * Creates or moves a mask frame; Attach chooses between the two by whether a mask already exists.
 */
#include "MaskLayerFrame.h"

#include <QFrame>
#include <QLayout>

namespace LS {
namespace MaskLayerFrame {

QFrame *Create(QWidget *parent)
{
    if (!parent)
        return nullptr;
    auto *mask = new QFrame(parent);
    mask->setObjectName(QStringLiteral("MaskLayerFrame"));
    const QMargins margins = parent->layout() ? parent->layout()->contentsMargins() : QMargins();
    // QRect's second corner is inclusive, hence the - 1: a 400x300 parent with margins of 10 gives
    // (10,10) to (389,289), which is 380x280.
    mask->setGeometry(QRect(
        QPoint(margins.left(), margins.top()),
        QPoint(parent->width() - 1 - margins.right(), parent->height() - 1 - margins.bottom())));
    mask->hide();
    return mask;
}

void Reparent(QFrame *mask, QWidget *parent)
{
    if (!mask)
        return;
    // QWidget::setParent() also hides the mask, so it has to be shown again afterwards.
    mask->setParent(parent);
    if (parent)
        mask->resize(parent->size());
}

QFrame *Attach(QFrame *mask, QWidget *parent)
{
    if (!mask)
        return Create(parent);
    Reparent(mask, parent);
    return mask;
}

} // namespace MaskLayerFrame
} // namespace LS
