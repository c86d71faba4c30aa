/*
 * Shows the selected part of the grabbed screen and lets the mouse move and resize it within its
 * parent. Hovering picks the region and the fixed corner, m_origin, that a press would use;
 * dragging then passes the pointer to onMouseChange, which spans the rectangle between the two.
 * The resulting move and resize events announce the new geometry through signals, and
 * m_pictureRect holds the same area in the picture's device pixels for painting and copying.
 */
#include "OEScreen.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

// Set on show and cleared on hide or close. Until it is set, getRegion answers Inside and leaves
// the cursor alone. Being static, it is shared between instances.
bool OEScreen::isInit_ = false;

namespace {

const QColor kBorderColour(0, 174, 255);

} // namespace

OEScreen::OEScreen(std::shared_ptr<QPixmap> picture, QPoint origin, QWidget *parent)
    : QWidget(parent), m_origin(origin), m_picture(std::move(picture))
{
    // Delivers moves without a button held; mouseMoveEvent needs them to choose the region before
    // a press.
    setMouseTracking(true);
    // Empty until the pointer moves, so that showing it announces no stale size.
    setGeometry(QRect(origin, QSize(0, 0)));
    hide();
}

// The origin may lie on either side of the pointer. From origin (100, 100), pointer (300, 200)
// gives 200 x 100 at (100, 100), and pointer (40, 60) gives 60 x 40 at (40, 60).
void OEScreen::onMouseChange(int x, int y)
{
    show();
    if (x < 0 || y < 0)
        return;
    // The pixel under the pointer itself stays outside.
    setGeometry(qMin(x, m_origin.x()), qMin(y, m_origin.y()), qAbs(x - m_origin.x()),
                qAbs(y - m_origin.y()));
    updatePictureRect();
    if (parentWidget())
        parentWidget()->update();
}

void OEScreen::updatePictureRect()
{
    // Converts widget coordinates to device pixels. At a ratio of 2, 100 x 50 at (10, 20) becomes
    // (20, 40) to (219, 139); the -1 is there because QRect's corners are inclusive. An empty
    // selection yields an invalid rectangle.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QRect area = geometry();
    const int left = int(area.left() * ratio);
    const int top = int(area.top() * ratio);
    m_pictureRect = QRect(QPoint(left, top), QPoint(left + int(area.width() * ratio) - 1,
                                                    top + int(area.height() * ratio) - 1));
}

int OEScreen::getRegion(const QPoint &pos)
{
    if (!isInit_)
        return Inside;
    const QPoint a = geometry().topLeft();
    const QPoint b = geometry().bottomRight();
    const auto near = [this](int value, int edge) { return qAbs(value - edge) <= m_reach; };
    struct Row
    {
        bool hit;
        Region region;
        Qt::CursorShape cursor;
    };
    // The first hit wins, so corners stand before edges: a point near a corner is near two edges
    // as well. For a selection from (100, 100) to (299, 199), (105, 108) is TopLeft and (105, 150)
    // is Left. The last row catches the rest.
    const Row rows[] = {
        {near(pos.x(), a.x()) && near(pos.y(), a.y()), TopLeft, Qt::SizeFDiagCursor},
        {near(pos.x(), b.x()) && near(pos.y(), b.y()), BottomRight, Qt::SizeFDiagCursor},
        {near(pos.x(), a.x()) && near(pos.y(), b.y()), BottomLeft, Qt::SizeBDiagCursor},
        {near(pos.x(), b.x()) && near(pos.y(), a.y()), TopRight, Qt::SizeBDiagCursor},
        {near(pos.x(), a.x()), Left, Qt::SizeHorCursor},
        {near(pos.x(), b.x()), Right, Qt::SizeHorCursor},
        {near(pos.y(), a.y()), Top, Qt::SizeVerCursor},
        {near(pos.y(), b.y()), Bottom, Qt::SizeVerCursor},
        {true, Inside, Qt::SizeAllCursor},
    };
    for (const Row &row : rows) {
        if (row.hit) {
            setCursor(row.cursor);
            return row.region;
        }
    }
    return Inside;
}

void OEScreen::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    // The distance from the widget's position to the pointer; subtracting it from later pointer
    // positions keeps the grabbed point under the pointer.
    m_dragOffset = event->globalPos() - pos();
}

void OEScreen::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler ignores the event, which sends it on to the parent. That is how a right
    // click on the selection reaches the overlay and drops it.
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    if (m_region != Inside)
        setCursor(Qt::SizeAllCursor);
}

void OEScreen::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = mapToParent(event->localPos().toPoint());
    const QPoint tl = mapToParent(QPoint(0, 0));
    const QPoint tr = mapToParent(QPoint(width() - 1, 0));
    const QPoint bl = mapToParent(QPoint(0, height() - 1));
    const QPoint br = mapToParent(QPoint(width() - 1, height() - 1));
    if (!m_pressed) {
        // Runs while no left press is active, so the region and its fixed corner stay the same
        // throughout a drag, even when the pointer crosses other edges.
        m_region = getRegion(p);
        // The fixed corner of the resize that a press here would start.
        switch (m_region) {
        case Top:
        case TopLeft:
            m_origin = br;
            break;
        case Left:
        case BottomLeft:
            m_origin = tr;
            break;
        case TopRight:
            m_origin = bl;
            break;
        default:
            m_origin = tl;
            break;
        }
        return;
    }
    switch (m_region) {
    case Top:
        onMouseChange(tl.x(), p.y());
        break;
    case Bottom:
        // One past the right edge, because onMouseChange leaves out the far column: a selection
        // spanning 100 to 299 keeps its width, 300 - 100 = 200.
        onMouseChange(br.x() + 1, p.y());
        break;
    case Left:
        onMouseChange(p.x(), bl.y() + 1);
        break;
    case Right:
        onMouseChange(p.x(), br.y() + 1);
        break;
    case Inside:
        move(event->globalPos() - m_dragOffset);
        m_dragOffset = event->globalPos() - pos();
        // A plain move bypasses onMouseChange, so the picture area must be refreshed here, or the
        // old part of the screen would be shown and copied.
        updatePictureRect();
        break;
    default:
        onMouseChange(p.x(), p.y());
        break;
    }
}

void OEScreen::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    emit doubleClick();
    // Stops here; passed on to the overlay, the same double click would emit the overlay's own
    // doubleClick too.
    event->accept();
}

void OEScreen::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    emit postionChange(x(), y());
}

void OEScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width(), h = height();
    // The four corners, then the middles of the edges, which paintEvent draws as square handles.
    m_handlePoints = {QPoint(0, 0),     QPoint(w, 0),     QPoint(0, h),     QPoint(w, h),
                      QPoint(w / 2, 0), QPoint(w / 2, h), QPoint(0, h / 2), QPoint(w, h / 2)};
    emit sizeChange(w, h);
}

void OEScreen::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    if (m_picture)
        painter.drawPixmap(rect(), *m_picture, m_pictureRect);
    painter.setPen(QPen(kBorderColour, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1)));
    painter.setPen(QPen(kBorderColour, 8, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawPoints(m_handlePoints.constData(), m_handlePoints.size());
}

void OEScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    isInit_ = true;
}

void OEScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // An invalid rectangle tells the overlay that there is nothing to copy.
    m_pictureRect = QRect();
    m_dragOffset = QPoint(0, 0);
    m_origin = QPoint(0, 0);
    isInit_ = false;
}

void OEScreen::closeEvent(QCloseEvent *event)
{
    isInit_ = false;
    QWidget::closeEvent(event);
}

void OEScreen::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    setCursor(Qt::SizeAllCursor);
}

void OEScreen::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setCursor(Qt::ArrowCursor);
}

void OEScreen::contextMenuEvent(QContextMenuEvent *event)
{
    // No menu on the selection.
    Q_UNUSED(event)
}
