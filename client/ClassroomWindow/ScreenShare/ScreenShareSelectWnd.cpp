/*
 * Covers the primary screen with a frameless layer on which the user drags a region, then
 * announces that region for sharing. m_sharing separates the two phases. Before the share, the
 * mouse handlers change m_region, and the handles and controls are recomputed from it. During the
 * share the region is fixed, one timer counts the seconds and another lets clicks through wherever
 * no control lies under the pointer. Without a compositor, the layer paints a picture of the
 * screen while selecting and is masked down to frame and controls while sharing.
 */
#include "ScreenShareSelectWnd.h"

#include "Base/LocaleText.h"
#include "ClassroomWindow/Camera/CameraView.h"
#include "ClassroomWindow/Camera/VideoHideBtn.h"
#include "ClassroomWindow/CustomChatBtn.h"
#include "ClassroomWindow/PublicChatView.h"
#include "ClassroomWindow/UserList/UserListView.h"
#include "ScreenShareMac.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QX11Info>

namespace LS {

namespace {

// The Resize functions hold the region to at least this size, which is also its size at the start.
constexpr int kMinWidth = 600;
constexpr int kMinHeight = 400;
// Distance of the control row above the region, and the top below which it moves inside.
constexpr int kRowAbove = 40;
constexpr int kRowEdge = 45;
const QColor kFrameColour(26, 165, 255);
// What was in front of the screen (the classroom window) needs this long to leave it
// before the screen's picture is taken.
constexpr int kScreenPictureDelayMs = 300;

// An X server without a compositing manager (one owns the selection _NET_WM_CM_S<screen>)
// shows a window's clear pixels black. Other platforms compose windows themselves.
bool compositorRunning()
{
    return !QX11Info::isPlatformX11() || QX11Info::isCompositingManagerRunning();
}

QPushButton *makeButton(QWidget *parent, const char *name, const char *textId, const char *icon)
{
    // The leading space keeps the text off the icon.
    auto *button = new QPushButton(QLatin1Char(' ') + text(textId), parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(110, 35);
    button->setIcon(QIcon(QLatin1String(icon)));
    // The layer swallows Return and Enter; a focused button must not take them either.
    button->setAutoDefault(false);
    return button;
}

QLabel *makeLabel(QWidget *parent, int width)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("ScreenShareTipLabel"));
    label->setFixedSize(width, 35);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Pads to two digits without cutting longer numbers: 7 becomes "07" and 123 stays "123", so long
// shares keep all their hour digits.
QString twoDigits(unsigned long long value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace

// Whether windows are composited is asked once, here; showEvent and updateShareMask rely on the
// stored answer for the life of the layer.
ScreenShareSelectWnd::ScreenShareSelectWnd(QWidget *parent)
    : QDialog(parent), m_composited(compositorRunning())
{
    setObjectName(QStringLiteral("ScreenShareSelectWnd"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, move events would arrive only with a button held, and the cursor could not
    // change over the handles.
    setMouseTracking(true);
    setWindowIcon(QIcon(QStringLiteral(":/Icon/logo.ico")));
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    setGeometry(screenRect);
    // m_region is in the layer's own coordinates, not the desktop's. On a 1920 x 1080 screen it
    // starts at (660, 340).
    m_region = QRect((screenRect.width() - kMinWidth) / 2, (screenRect.height() - kMinHeight) / 2,
                     kMinWidth, kMinHeight);

    m_startButton = makeButton(this, "ScreenShareStartBtn", "IDS_START_SHARE",
                               ":/Image/ScreenShare/btn_start_share.png");
    m_cancelButton = makeButton(this, "ScreenShareCancelBtn", "IDS_CANCEL_SHARE",
                                ":/Image/ScreenShare/btn_cancel_share.png");
    m_userButton =
        makeButton(this, "ScreenShareUserBtn", "IDS_USER_LIST", ":/Image/ScreenShare/btn_user.png");
    // A child without a cursor of its own takes its parent's, and the layer changes its cursor
    // with the mouse position; the buttons therefore set theirs.
    m_startButton->setCursor(Qt::ArrowCursor);
    m_cancelButton->setCursor(Qt::ArrowCursor);
    m_userButton->setCursor(Qt::PointingHandCursor);
    m_tipLabel = makeLabel(this, 130);
    m_tipLabel->setText(text("IDS_DRAG_AND_SELECT_SHARE_REGION"));
    m_stateLabel = makeLabel(this, 260);
    m_chatButton = new CustomChatBtn(this);

    connect(m_startButton, &QPushButton::clicked, this, &ScreenShareSelectWnd::OnClickStartShare);
    connect(m_cancelButton, &QPushButton::clicked, this, &ScreenShareSelectWnd::OnClickCancelShare);
    connect(m_userButton, &QPushButton::clicked, this, &ScreenShareSelectWnd::OnClickUserBtn);
    connect(m_chatButton, &CustomChatBtn::signal_clicked, this,
            &ScreenShareSelectWnd::OnClickChatBtn);

    m_shareTimer = new QTimer(this);
    m_shareTimer->setInterval(1000);
    connect(m_shareTimer, &QTimer::timeout, this, &ScreenShareSelectWnd::OnShareTimer);
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(200);
    connect(m_pollTimer, &QTimer::timeout, this, &ScreenShareSelectWnd::OnPollTimer);
    // Runs from the start, but OnPollTimer does nothing until a share begins.
    m_pollTimer->start();

    // These calls need all the controls above to exist and m_region to be set.
    SetShareStateText(0);
    AdjustControlsState();
    AdjustControlsPos();
    UpdateCornerRect();
}

ScreenShareSelectWnd::~ScreenShareSelectWnd()
{
    m_shareTimer->stop();
    m_pollTimer->stop();
}

// Gives the region relative to its screen, with y counted upwards from the screen's bottom edge. A
// 600 x 400 region at (660, 100) on a 1920 x 1080 screen ends in row 499, so y is 1079 - 499 =
// 580. QRect::bottom() is one less than top plus height, but on both sides, so it cancels out.
ScreenShareSelectWnd::ShareRect ScreenShareSelectWnd::ShareRectOf(const QRect &region,
                                                                  const QRect &windowGeometry,
                                                                  const QRect &screenGeometry)
{
    const QRect global = region.translated(windowGeometry.topLeft());
    ShareRect rect;
    rect.x = global.left() - screenGeometry.left();
    rect.y = screenGeometry.bottom() - global.bottom();
    rect.width = region.width();
    rect.height = region.height();
    return rect;
}

void ScreenShareSelectWnd::SetChatView(PublicChatView *view)
{
    m_chatView = view;
    if (view)
        view->move((width() - view->width()) / 2, (height() - view->height()) / 2);
}

void ScreenShareSelectWnd::SetCameraView(CameraView *view)
{
    // The previous view must stop reporting to this layer before the pointer is replaced.
    if (m_cameraView)
        m_cameraView->removeEventFilter(this);
    m_cameraView = view;
    if (!view)
        return;
    view->installEventFilter(this);
    // Flush with the right edge, its top at the height where the hide button ends;
    // OnClickStartShare places that button to match.
    view->move(width() - view->GetViewWidth(), 100);
    view->raise();
    view->show();
    // Comes after show(), because the mask leaves hidden children out.
    updateShareMask();
}

CameraView *ScreenShareSelectWnd::GetCameraView() const
{
    return m_cameraView;
}

void ScreenShareSelectWnd::SetUserListview(UserListView *view)
{
    m_userList = view;
}

void ScreenShareSelectWnd::OnChatMessage()
{
    // Messages are counted only while a chat view is set and out of sight.
    if (m_chatView && !m_chatView->isVisible())
        m_chatButton->increaseCount();
}

// Splits the seconds into hours, minutes and seconds: 3725 gives "01", "02" and "05".
void ScreenShareSelectWnd::SetShareStateText(unsigned long long secs)
{
    m_stateLabel->setText(
        text("IDS_SHARING_TIP")
            .arg(twoDigits(secs / 3600), twoDigits(secs % 3600 / 60), twoDigits(secs % 60)));
}

void ScreenShareSelectWnd::AdjustControlsState()
{
    m_startButton->setVisible(!m_sharing);
    m_tipLabel->setVisible(!m_sharing);
    m_stateLabel->setVisible(m_sharing);
    m_userButton->setVisible(m_sharing);
    m_chatButton->setVisible(m_sharing);
    m_cancelButton->show();
}

// Places the controls around m_region, so it has to run after each change of the region. A region
// top at 46 puts the row above it at 6; a top at 45 puts it inside at 50. The tip likewise moves
// from below the bottom edge to inside when the region nears the foot of the layer.
void ScreenShareSelectWnd::AdjustControlsPos()
{
    const int x1 = m_region.left(), y1 = m_region.top();
    const int x2 = m_region.right(), y2 = m_region.bottom();
    const int rowY = y1 <= kRowEdge ? y1 + 5 : y1 - kRowAbove;
    m_stateLabel->move(x1, rowY);
    // 270 is the state label's width of 260 plus a gap of 10.
    m_userButton->move(m_stateLabel->x() + 270, rowY);
    m_chatButton->move(m_userButton->x() + m_userButton->width() + 10, rowY - 10);
    // Two buttons of 110 and a gap of 10 make 230, so the cancel button ends at the region's right
    // edge.
    m_startButton->move(x2 - 230, rowY);
    m_cancelButton->move(x2 - 110, rowY);
    m_tipLabel->move(x2 - m_tipLabel->width(), y2 >= height() - kRowEdge ? y2 - kRowAbove : y2 + 5);
}

// Lays eight handles, ten pixels deep, along the inside of the region's border; like the controls,
// they must be recomputed after each change. An edge strip shares one column or row with a corner,
// such as x2 - 10 for Top and TopRight, so the corners have to be tested before the edges.
void ScreenShareSelectWnd::UpdateCornerRect()
{
    const int x1 = m_region.left(), y1 = m_region.top();
    const int x2 = m_region.right(), y2 = m_region.bottom();
    const auto span = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r, b)); };
    m_handles[TopLeft] = span(x1, y1, x1 + 9, y1 + 9);
    m_handles[TopRight] = span(x2 - 10, y1, x2 - 1, y1 + 9);
    m_handles[BottomLeft] = span(x1, y2 - 10, x1 + 9, y2 - 1);
    m_handles[BottomRight] = span(x2 - 10, y2 - 10, x2 - 1, y2 - 1);
    m_handles[Top] = span(x1 + 10, y1, x2 - 10, y1 + 9);
    m_handles[Left] = span(x1, y1 + 10, x1 + 9, y2 - 10);
    m_handles[Right] = span(x2 - 10, y1 + 10, x2 - 1, y2 - 10);
    m_handles[Bottom] = span(x1 + 10, y2 - 10, x2 - 10, y2 - 1);
}

bool ScreenShareSelectWnd::inHandle(Handle handle, const QPoint &pos) const
{
    return m_handles[handle].contains(pos);
}

void ScreenShareSelectWnd::SetCursorByMousePos(const QPoint &pos)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    // The handles lie inside the region, so the region itself is tested last; otherwise its move
    // cursor would hide theirs.
    if (inHandle(TopRight, pos) || inHandle(BottomLeft, pos))
        shape = Qt::SizeBDiagCursor;
    else if (inHandle(TopLeft, pos) || inHandle(BottomRight, pos))
        shape = Qt::SizeFDiagCursor;
    else if (inHandle(Top, pos) || inHandle(Bottom, pos))
        shape = Qt::SizeVerCursor;
    else if (inHandle(Left, pos) || inHandle(Right, pos))
        shape = Qt::SizeHorCursor;
    else if (m_region.contains(pos))
        shape = Qt::SizeAllCursor;
    setCursor(shape);
}

void ScreenShareSelectWnd::MoveByMousePos(const QPoint &pos)
{
    QPoint topLeft = m_region.topLeft() + pos - m_lastPos;
    // The right and bottom edges stop one pixel short of the screen's last column and row.
    topLeft.setX(qMax(0, qMin(topLeft.x(), width() - 1 - m_region.width())));
    topLeft.setY(qMax(0, qMin(topLeft.y(), height() - 1 - m_region.height())));
    m_region.moveTopLeft(topLeft);
    // Follows the mouse even while the region is held at a border, so the region moves again as
    // soon as the mouse turns back.
    m_lastPos = pos;
}

// A corner is two edges moved in turn; each changes its own axis, so their order does not matter.
void ScreenShareSelectWnd::ResizeTopLeft(const QPoint &pos)
{
    ResizeTop(pos);
    ResizeLeft(pos);
}

void ScreenShareSelectWnd::ResizeTopRight(const QPoint &pos)
{
    ResizeTop(pos);
    ResizeRight(pos);
}

void ScreenShareSelectWnd::ResizeBottomLeft(const QPoint &pos)
{
    ResizeBottom(pos);
    ResizeLeft(pos);
}

void ScreenShareSelectWnd::ResizeBottomRight(const QPoint &pos)
{
    ResizeBottom(pos);
    ResizeRight(pos);
}

// setTop keeps the bottom edge and changes the height. With the bottom at 739, the top can go no
// lower than 340, which leaves 400 rows; a mouse at 500 therefore gives 340. A mouse above the
// layer, at -5, gives 1.
void ScreenShareSelectWnd::ResizeTop(const QPoint &pos)
{
    m_region.setTop(qMin(qMax(pos.y(), 0) + 1, m_region.bottom() - (kMinHeight - 1)));
}

void ScreenShareSelectWnd::ResizeLeft(const QPoint &pos)
{
    m_region.setLeft(qMin(qMax(pos.x(), 0) + 1, m_region.right() - (kMinWidth - 1)));
}

// The left edge stays put. With it at 660, a mouse at 1000 gives 1259 rather than 999, which keeps
// 600 columns; a mouse beyond a 1920 wide layer gives 1919, its last column.
void ScreenShareSelectWnd::ResizeRight(const QPoint &pos)
{
    m_region.setRight(qMax(qMin(pos.x(), width()) - 1, m_region.left() + (kMinWidth - 1)));
}

void ScreenShareSelectWnd::ResizeBottom(const QPoint &pos)
{
    m_region.setBottom(qMax(qMin(pos.y(), height()) - 1, m_region.top() + (kMinHeight - 1)));
}

// QDialog would reject on Escape and click a default button on Return or Enter; accepting these
// keys here prevents both.
void ScreenShareSelectWnd::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only the cancel button (or the canvas) ends the share.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void ScreenShareSelectWnd::mousePressEvent(QMouseEvent *event)
{
    if (m_sharing || event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->localPos().toPoint();
    // Indexed by Handle, so its order must match that enum. The first hit wins, and the corners
    // stand before the edges they overlap.
    static const DragMode kModes[HandleCount] = {DragTopLeft,     DragTopRight, DragBottomLeft,
                                                 DragBottomRight, DragTop,      DragLeft,
                                                 DragRight,       DragBottom};
    m_dragMode = DragNone;
    for (int handle = 0; handle < HandleCount; ++handle) {
        if (inHandle(Handle(handle), pos)) {
            m_dragMode = kModes[handle];
            break;
        }
    }
    // Inside the region but on no handle means moving it. A press outside leaves DragNone, and the
    // moves that follow change nothing.
    if (m_dragMode == DragNone && m_region.contains(pos))
        m_dragMode = DragMove;
    m_lastPos = pos;
}

void ScreenShareSelectWnd::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragMode = DragNone;
    QDialog::mouseReleaseEvent(event);
}

void ScreenShareSelectWnd::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_sharing) {
        const QPoint pos = event->localPos().toPoint();
        // The cursor is chosen only with no button held, so a drag keeps the shape it began with.
        if (!(event->buttons() & Qt::LeftButton)) {
            if (event->buttons() == Qt::NoButton)
                SetCursorByMousePos(pos);
        } else if (m_dragMode != DragNone) {
            switch (m_dragMode) {
            case DragTopLeft:
                ResizeTopLeft(pos);
                break;
            case DragTopRight:
                ResizeTopRight(pos);
                break;
            case DragBottomLeft:
                ResizeBottomLeft(pos);
                break;
            case DragBottomRight:
                ResizeBottomRight(pos);
                break;
            case DragTop:
                ResizeTop(pos);
                break;
            case DragLeft:
                ResizeLeft(pos);
                break;
            case DragRight:
                ResizeRight(pos);
                break;
            case DragBottom:
                ResizeBottom(pos);
                break;
            case DragMove:
                MoveByMousePos(pos);
                break;
            case DragNone:
                break;
            }
            // Controls and handles are derived from m_region; skipping either call would leave
            // them at the old place.
            AdjustControlsPos();
            UpdateCornerRect();
            update();
        }
    }
    QDialog::mouseMoveEvent(event);
}

void ScreenShareSelectWnd::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // Painted pixels replace what is there, so the clear parts stay clear.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // 102 of 255 dims the surroundings by 40 percent while selecting; during the share nothing is
    // dimmed.
    const QColor dim(0, 0, 0, m_sharing ? 0 : 102);
    if (m_screenPicture.isNull()) {
        painter.fillRect(rect(), Qt::transparent);
        painter.fillRect(rect(), dim);
    } else {
        painter.drawPixmap(rect(), m_screenPicture);
        // In Source mode the dim would replace the picture instead of darkening it. SourceOver
        // also stays set for the frame below, so the region's almost clear brush leaves the
        // picture visible.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setClipRegion(QRegion(rect()).subtracted(QRegion(m_region)));
        painter.fillRect(rect(), dim);
        painter.setClipping(false);
    }
    painter.setPen(Qt::NoPen);
    if (!m_region.isValid())
        return;
    painter.setPen(QPen(kFrameColour, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Alpha 1, not 0, while selecting: the region keeps receiving the mouse.
    painter.setBrush(QColor(0, 0, 0, m_sharing ? 0 : 1));
    // With no picture the mode is still Source, so this fill replaces the dim and opens the region
    // to the screen beneath.
    painter.drawRect(m_region);
    if (m_sharing)
        return;
    painter.setBrush(kFrameColour);
    for (Handle corner : {TopLeft, TopRight, BottomLeft, BottomRight})
        painter.drawRect(m_handles[corner]);
}

void ScreenShareSelectWnd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A compositor shows the real screen through the layer, so no picture is needed. A picture
    // already taken is kept when the layer is shown again.
    if (m_composited || m_sharing || !m_screenPicture.isNull())
        return;
    // On the screen at once but cut to a pixel until the picture is taken: what was in front
    // (the classroom window) needs a moment to leave the screen first.
    setMask(QRegion(0, 0, 1, 1));
    // Passing this as the context drops the call if the layer is destroyed during the wait.
    QTimer::singleShot(kScreenPictureDelayMs, this, [this] {
        // A share started meanwhile has cut the layer to its controls already.
        if (m_sharing)
            return;
        // The picture comes before clearMask(), or the layer could appear in its own picture.
        takeScreenPicture();
        clearMask();
        update();
    });
}

void ScreenShareSelectWnd::takeScreenPicture()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen)
        m_screenPicture = screen->grabWindow(0, x(), y(), width(), height());
    // Without a picture the layer is still shown, dark.
    if (m_screenPicture.isNull()) {
        m_screenPicture = QPixmap(size());
        m_screenPicture.fill(Qt::black);
    }
}

void ScreenShareSelectWnd::updateShareMask()
{
    if (m_composited || !m_sharing)
        return;
    // Only the frame and the controls stay on the screen: the applications beneath show
    // and take the clicks. The frame's 3 px pen runs along the region's outer edges.
    QRegion shown = QRegion(m_region.adjusted(-1, -1, 2, 2))
                        .subtracted(QRegion(m_region.adjusted(2, 2, -1, -1)));
    // Direct children only, as their geometry() is in the layer's coordinates, which the mask
    // needs. Hidden ones are left out, so the places they occupied stay open to the windows
    // beneath.
    for (const QWidget *control : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!control->isHidden())
            shown += control->geometry();
    }
    setMask(shown);
}

bool ScreenShareSelectWnd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cameraView) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            // The mask holds the camera view's former outline, so it is rebuilt whenever that view
            // appears, disappears, moves or changes size.
            updateShareMask();
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Closing by whatever route ends a running share first, so signal_stopShare goes out before
// signal_closed.
void ScreenShareSelectWnd::closeEvent(QCloseEvent *event)
{
    stopSharing();
    emit signal_closed();
    QDialog::closeEvent(event);
}

void ScreenShareSelectWnd::stopSharing()
{
    // Makes the call harmless before a share and after one has ended: OnClickCancelShare calls
    // this, and its close() leads here again through closeEvent.
    if (!m_sharing)
        return;
    emit signal_stopShare();
    m_sharing = false;
}

void ScreenShareSelectWnd::OnClickStartShare()
{
    if (m_sharing)
        return;
    // Set before AdjustControlsState, which reads it to choose the visible controls.
    m_sharing = true;
    // Dropping the picture sends paintEvent down its clear path; otherwise the still picture would
    // go on covering the live screen.
    m_screenPicture = QPixmap();
    AdjustControlsState();
    m_shareTimer->start();
    // mouseMoveEvent no longer picks the cursor during a share, so the last resize or move shape
    // would remain.
    setCursor(Qt::ArrowCursor);
    // The rectangle is relative to the screen the layer is on; the primary screen and then the
    // layer's own geometry stand in when that is unknown.
    const QScreen *screen = windowHandle() ? windowHandle()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    emit signal_startShare(
        ShareRectOf(m_region, geometry(), screen ? screen->geometry() : geometry()));
    // The receiver may have ended the share at once (a refused capture closes the window).
    if (!m_sharing)
        return;
    update();
    if (!m_hideButton) {
        m_hideButton = new VideoHideBtn(this);
        connect(m_hideButton, &VideoHideBtn::signal_hideClicked, this, [this](bool is_hide) {
            if (m_cameraView)
                m_cameraView->setVisible(!is_hide);
        });
    }
    // Its bottom edge meets y = 100, where SetCameraView puts the top of the camera view.
    m_hideButton->move(width() - m_hideButton->width() - 5, 100 - m_hideButton->height());
    m_hideButton->raise();
    m_hideButton->show();
    // Last, so that the mask takes in the hide button and the controls switched on above.
    updateShareMask();
}

void ScreenShareSelectWnd::OnClickCancelShare()
{
    stopSharing();
    close();
}

void ScreenShareSelectWnd::OnClickUserBtn()
{
    if (!m_userList)
        return;
    m_userList->setVisible(!m_userList->isVisible());
}

void ScreenShareSelectWnd::OnClickChatBtn()
{
    if (!m_chatView)
        return;
    if (m_chatView->isVisible()) {
        m_chatView->hide();
        return;
    }
    m_chatView->show();
    m_chatView->activateWindow();
    m_chatView->setFocus();
}

void ScreenShareSelectWnd::OnShareTimer()
{
    // Raised before it is shown, so the first tick moves the display on from the zero set in the
    // constructor.
    SetShareStateText(++m_shareSecs);
}

// Polls the pointer because a window that lets input through gets no mouse events, and so could
// not notice the pointer coming back over a control.
void ScreenShareSelectWnd::OnPollTimer()
{
    if (!m_sharing)
        return;
    const bool overControl = childAt(mapFromGlobal(QCursor::pos())) != nullptr;
    // Equal means the window is already in the right state. When the pointer leaves a button for
    // the open region, overControl turns false while m_clickThrough is still false, so the two
    // sides differ and the switch is made.
    if (overControl == !m_clickThrough)
        return;
    m_clickThrough = !overControl;
    ScreenShareMac().SetWindowTransForMouse(reinterpret_cast<void *>(winId()), m_clickThrough);
}

} // namespace LS
