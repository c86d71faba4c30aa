/*
 * Builds a column of push buttons from a list of descriptions, wraps it in a graphics proxy and
 * places it beside a board object. The constructor puts the bar into the bounding layer of the
 * object's scene but does not position it. That is left to adjust(), which has to be called again
 * whenever the object moves or changes size.
 */
#include "BoardToolBar.h"

#include "ClassroomWindow/Board/BoardBoundingLayer.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardStandardObject.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace LS {
namespace {

const int kButtonSize = 28;
const qreal kGap = 10;
// Above the selection frames.
const qreal kToolBarZ = 10001;

} // namespace

BoardToolBar::BoardToolBar(BoardStandardObject *object, const QList<BoardToolButton> &buttons)
    : QGraphicsProxyWidget(nullptr), m_object(object), m_buttons(buttons)
{
    if (BoardScene *scene = object ? object->getBoardScene() : nullptr)
        setParentItem(scene->getBoundingLayer());
    if (object)
        setFocusProxy(object);
    setZValue(kToolBarZ);

    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("BoardToolBar"));
    auto *layout = new QVBoxLayout(frame);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < m_buttons.size(); ++i) {
        auto *button = new QPushButton(frame);
        button->setFixedSize(kButtonSize, kButtonSize);
        button->setToolTip(m_buttons.at(i).toolTip);
        button->setObjectName(m_buttons.at(i).objectName);
        button->setCursor(Qt::PointingHandCursor);
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        // The handler is looked up by index in the bar's own copy of the list, so the caller's
        // list may go away. An empty handler is skipped, as calling it would throw.
        connect(button, &QPushButton::clicked, this, [this, i] {
            if (m_buttons.at(i).handler)
                m_buttons.at(i).handler();
        });
        layout->addWidget(button);
    }
    // Sized at once, because adjust() needs the final height: three buttons without spacing make
    // 28 by 84.
    frame->resize(layout->sizeHint());
    setWidget(frame);
}

BoardStandardObject *BoardToolBar::getObject() const
{
    return m_object;
}

void BoardToolBar::adjust()
{
    // The object may be deleted before the bar; the QPointer is then null and the bar stays where
    // it is.
    if (!m_object || !widget())
        return;
    const QRectF area = m_object->rect();
    const QPointF position = m_object->pos();
    // An object at (100, 50) with a rectangle of 200 by 80 from its origin puts an 84 high bar at
    // (310, 46).
    setPos(position.x() + area.right() + kGap, position.y() + area.bottom() - widget()->height());
}

} // namespace LS
