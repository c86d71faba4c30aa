/*
 * Arranges items in rows at their hinted sizes and starts a new row when the next item does not
 * fit. One routine, doLayout, serves both uses: setGeometry lets it place the items,
 * heightForWidth only has it measure. Spacing is looked up in steps: the value set here, then the
 * parent's style or layout, then the item's own widget.
 */
#include "FlowLayout.h"

#include <QWidget>

namespace LS {

namespace {

// Asks the item's own widget when neither the layout nor its parent gives a spacing;
// an item without a widget (a spacer, a nested layout) gets none.
int itemSpacing(int spacing, QLayoutItem *item, Qt::Orientation orientation)
{
    if (spacing != -1)
        return spacing;
    const QWidget *widget = item->widget();
    if (!widget)
        return 0;
    return widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
                                          orientation);
}

} // namespace

FlowLayout::FlowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpace(hSpacing), m_vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::FlowLayout(int margin, int hSpacing, int vSpacing)
    : m_hSpace(hSpacing), m_vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items until takeAt hands one out. Deleting a widget's item does not
    // delete the widget.
    qDeleteAll(m_items);
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

QSize FlowLayout::minimumSize() const
{
    QSize size(-1, -1);
    // Width and height grow separately: items of 80x20 and 30x50 give 80x50 plus margins, enough
    // for either item but not for both in one row.
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // value() gives null for an index out of range, which is how code walking a QLayout knows
    // where to stop.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    // QList::takeAt needs a valid index, while the usual loop that empties a layout calls
    // takeAt(0) until it gets null.
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

int FlowLayout::count() const
{
    return m_items.size();
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

// The height for the parent's present width, whatever width is asked about.
int FlowLayout::heightForWidth(int width) const
{
    Q_UNUSED(width)
    const QWidget *parent = parentWidget();
    QRect rect;
    if (parent) {
        rect = parent->testAttribute(Qt::WA_LayoutOnEntireRect) ? parent->rect()
                                                                : parent->contentsRect();
    }
    return doLayout(rect, true);
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

int FlowLayout::horizontalSpacing() const
{
    return m_hSpace >= 0 ? m_hSpace : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const
{
    return m_vSpace >= 0 ? m_vSpace : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

void FlowLayout::setHorizontalSpacing(int spacing)
{
    // Negative values are ignored, so a spacing once set cannot be handed back to the style.
    if (spacing >= 0)
        m_hSpace = spacing;
}

void FlowLayout::setVerticalSpacing(int spacing)
{
    if (spacing >= 0)
        m_vSpace = spacing;
}

// With no margins, a rect 100 wide at the origin, spacing 10 and three 40x20 items, the first two
// start at x = 0 and 50. The third would start at 100 and end past the edge, so it goes to x = 0,
// y = 30, and the result is 30 + 20 = 50.
int FlowLayout::doLayout(const QRect &rect, bool testOnly) const
{
    int left, top, right, bottom;
    getContentsMargins(&left, &top, &right, &bottom);
    const QRect area = rect.adjusted(left, top, -right, -bottom);
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;

    for (QLayoutItem *item : m_items) {
        const int spaceX = itemSpacing(horizontalSpacing(), item, Qt::Horizontal);
        const int spaceY = itemSpacing(verticalSpacing(), item, Qt::Vertical);
        const QSize hint = item->sizeHint();
        // lineHeight is 0 at the start of a row, so an item wider than the area stays there
        // instead of leaving an empty row above it.
        if (lineHeight > 0 && x + hint.width() > area.right()) {
            x = area.x();
            y = y + lineHeight + spaceY;
            lineHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + spaceX;
        lineHeight = qMax(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y() + bottom;
}

int FlowLayout::smartSpacing(QStyle::PixelMetric pm) const
{
    QObject *parentObject = parent();
    // With -1, itemSpacing goes on to ask each item's own widget.
    if (!parentObject)
        return -1;
    if (parentObject->isWidgetType()) {
        auto widget = static_cast<QWidget *>(parentObject);
        return widget->style()->pixelMetric(pm, nullptr, widget);
    }
    return static_cast<QLayout *>(parentObject)->spacing();
}

} // namespace LS
