/*
 * Covers the desktop with a dimmed picture of itself and lets the user cut a piece out of it.
 * Construction grabs the screen and puts up the magnifier; a left press creates the OEScreen
 * selection, moves stretch it through cursorPosChange, and the release ends that link and shows
 * the buttons. Confirming copies the selected area from the undimmed picture, emits gotScreenshot
 * and closes. A right click drops the selection or, when there is none, closes the overlay, which
 * deletes itself on closing.
 */
#include "OEScreenshot.h"

#include "Base/Locale.h"
#include "OEAmplifier.h"
#include "OERect.h"
#include "OEScreen.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopWidget>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace {

// The built-in pointer: a white arrow with a dark outline whose tip is the hot spot.
constexpr QPoint kCursorHotSpot(15, 23);

// With its tip at (15, 23), the arrow reaches right to x = 27 and down to y = 43, so it fits the
// 29 x 45 image.
QPixmap builtInCursor()
{
    QPixmap image(29, 45);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    const QPointF tip = kCursorHotSpot;
    arrow.moveTo(tip);
    arrow.lineTo(tip + QPointF(0, 17));
    arrow.lineTo(tip + QPointF(4, 13));
    arrow.lineTo(tip + QPointF(7, 20));
    arrow.lineTo(tip + QPointF(10, 19));
    arrow.lineTo(tip + QPointF(7, 12));
    arrow.lineTo(tip + QPointF(12, 12));
    arrow.closeSubpath();
    painter.setPen(QPen(QColor(40, 40, 40), 1.2));
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
    return image;
}

// Releases a child widget kept in a shared pointer later, so that it may go while one of
// its own events is being handled; a parent deleted first takes it along.
template<class T> std::shared_ptr<T> keepChild(T *widget)
{
    return std::shared_ptr<T>(widget, [](T *child) {
        child->hide();
        child->deleteLater();
    });
}

} // namespace

OEScreenshot::OEScreenshot(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    initCursor(QString());
    // The grab happens here, before the overlay is shown, so that neither the overlay nor the
    // magnifier appears in the picture.
    initGlobalScreen();
    initAmplifier();
    initMeasureWidget();
    setGeometry(getDesktopRect());
    // The pointer is global, the overlay's coordinates start at the desktop's corner: on a desktop
    // starting at x = -1920, a pointer at -1900 becomes 20. This places the magnifier before the
    // first mouse move and must follow setGeometry, since the magnifier flips sides by the
    // overlay's size.
    const QPoint pointer = QCursor::pos() - getDesktopRect().topLeft();
    emit cursorPosChange(pointer.x(), pointer.y());
}

OEScreenshot::~OEScreenshot()
{
    // Released while the overlay is still whole; their deferred deletion then goes with it.
    m_screen.reset();
    m_rect.reset();
    m_amplifier.reset();
}

const QRect &OEScreenshot::getDesktopRect()
{
    if (!m_desktopRect.isValid())
        m_desktopRect = QApplication::desktop()->geometry();
    return m_desktopRect;
}

void OEScreenshot::initCursor(const QString &path)
{
    const QPixmap image = path.isEmpty() ? builtInCursor() : QPixmap(path);
    setCursor(QCursor(image, kCursorHotSpot.x(), kCursorHotSpot.y()));
}

// Grabs once and then returns the same picture, which the magnifier, the selection and the final
// copy share. The pointer is set even when there is no primary screen; the pixmap in it is null
// then.
std::shared_ptr<QPixmap> OEScreenshot::getGlobalScreen()
{
    if (m_grabbedPicture)
        return m_grabbedPicture;
    const QRect desktop = getDesktopRect();
    QScreen *screen = QGuiApplication::primaryScreen();
    m_grabbedPicture = std::make_shared<QPixmap>(
        screen ? screen->grabWindow(0, desktop.x(), desktop.y(), desktop.width(), desktop.height())
               : QPixmap());
    return m_grabbedPicture;
}

void OEScreenshot::initGlobalScreen()
{
    const std::shared_ptr<QPixmap> grabbed = getGlobalScreen();
    // Painting on this copy detaches it, so the grabbed picture keeps its full brightness for the
    // selection and the result.
    m_dimmedPicture = std::make_shared<QPixmap>(*grabbed);
    if (m_dimmedPicture->isNull())
        return;
    QPainter painter(m_dimmedPicture.get());
    QPixmap shade(grabbed->size());
    shade.setDevicePixelRatio(grabbed->devicePixelRatio());
    // Alpha 160 leaves 95 of 255 parts of the brightness: white turns into a grey of 95.
    shade.fill(QColor(0, 0, 0, 160));
    painter.drawPixmap(0, 0, shade);
}

void OEScreenshot::initAmplifier(std::shared_ptr<QPixmap> picture)
{
    m_amplifier = keepChild(new OEAmplifier(picture ? picture : getGlobalScreen(), this));
    connect(this, &OEScreenshot::cursorPosChange, m_amplifier.get(), &OEAmplifier::onPostionChange);
    m_amplifier->show();
    m_amplifier->raise();
}

void OEScreenshot::initMeasureWidget()
{
    // Must exist before createScreen, which connects the selection's signals to it.
    m_rect = keepChild(new OERect(this));
    m_rect->raise();
}

void OEScreenshot::initToolBtns()
{
    // The buttons outlive a dropped selection and are used again for the next one.
    if (m_confirmButton)
        return;
    const auto make = [this](const char *name, const char *textId, const char *icon) {
        auto *button = new QPushButton(
            QLatin1Char(' ') + LS::Locale::GetInstance()->GetStringFromID(QLatin1String(textId)),
            this);
        button->setObjectName(QLatin1String(name));
        button->setFixedSize(65, 35);
        button->setIcon(QIcon(QLatin1String(icon)));
        // Without a cursor of its own, a button would take over the overlay's drawn pointer.
        button->setCursor(Qt::ArrowCursor);
        button->hide();
        return button;
    };
    // They share the looks of the screen-share buttons.
    m_confirmButton =
        make("ScreenShareStartBtn", "IDS_CONFIRM", ":/Image/ScreenShare/btn_start_share.png");
    m_cancelButton =
        make("ScreenShareCancelBtn", "IDS_CANCEL", ":/Image/ScreenShare/btn_cancel_share.png");
    connect(m_confirmButton, &QPushButton::clicked, this, &OEScreenshot::onConfirmBtnClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &OEScreenshot::onCancelBtnClicked);
}

// Starts a selection at `pos` and wires it up; it stays hidden until the next cursorPosChange
// reaches onMouseChange. While a selection exists, further calls do nothing.
void OEScreenshot::createScreen(const QPoint &pos)
{
    if (m_screen)
        return;
    m_screen = keepChild(new OEScreen(getGlobalScreen(), pos, this));
    OEScreen *screen = m_screen.get();
    connect(this, &OEScreenshot::cursorPosChange, screen, &OEScreen::onMouseChange);
    // Made with each selection and undone in destroyScreen. Left in place, the connections would
    // add up, and one double click would confirm several times.
    connect(this, &OEScreenshot::doubleClick, this, &OEScreenshot::onConfirmBtnClicked);
    connect(screen, &OEScreen::doubleClick, this, &OEScreenshot::onConfirmBtnClicked);
    connect(screen, &OEScreen::sizeChange, m_rect.get(), &OERect::onSizeChange);
    connect(screen, &OEScreen::sizeChange, m_amplifier.get(), &OEAmplifier::onSizeChange);
    connect(screen, &OEScreen::postionChange, m_rect.get(), &OERect::onPostionChange);
    connect(screen, &OEScreen::sizeChange, this, &OEScreenshot::onScreenToolSizeChanged);
    connect(screen, &OEScreen::postionChange, this, &OEScreenshot::onScreenToolPosChanged);
    m_pressPos = pos;
    m_creating = true;
    initToolBtns();
}

// Undoes createScreen so that a new selection can be started. The connections go first, then the
// pointer, whose deleter hides the widget and defers its deletion.
void OEScreenshot::destroyScreen()
{
    if (!m_screen)
        return;
    disconnect(this, &OEScreenshot::doubleClick, this, &OEScreenshot::onConfirmBtnClicked);
    // Its deletion is deferred: nothing may reach it or come from it meanwhile.
    disconnect(this, nullptr, m_screen.get(), nullptr);
    m_screen->disconnect();
    m_screen.reset();
    m_creating = false;
    // Both buttons exist here, because createScreen makes them along with the selection.
    m_confirmButton->hide();
    m_cancelButton->hide();
    update();
}

void OEScreenshot::placeToolButtons()
{
    if (!m_screen || !m_confirmButton)
        return;
    // The two buttons, 65 wide with a small gap, end near the selection's right edge, but start no
    // further left than 0. They sit 5 below it, or inside it where 40 more pixels do not fit: on
    // an overlay 1080 high, a bottom at 1000 puts them at 1005, one at 1050 puts them at 1010.
    const QRect area = m_screen->geometry();
    const int x = qMax(0, qMin(width() - 1, area.right()) - 140);
    const int y = area.bottom() + 40 > height() - 1 ? area.bottom() - 40 : area.bottom() + 5;
    m_confirmButton->move(x, y);
    m_cancelButton->move(m_confirmButton->geometry().right() + 10, y);
}

void OEScreenshot::onScreenToolPosChanged(int x, int y)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    placeToolButtons();
}

void OEScreenshot::onScreenToolSizeChanged(int width, int height)
{
    Q_UNUSED(width)
    Q_UNUSED(height)
    placeToolButtons();
}

// Without a valid selection the signal carries a null pixmap. The rectangle is already in the
// picture's device pixels, so it needs no scaling.
void OEScreenshot::onConfirmBtnClicked()
{
    QPixmap screenshot;
    if (m_screen && m_screen->pictureRect().isValid())
        screenshot = m_grabbedPicture->copy(m_screen->pictureRect());
    emit gotScreenshot(screenshot);
    close();
}

void OEScreenshot::onCancelBtnClicked()
{
    close();
}

void OEScreenshot::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The position is in overlay coordinates, the same system as the selection's geometry.
    createScreen(event->localPos().toPoint());
}

void OEScreenshot::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->localPos().toPoint();
    if (event->button() == Qt::RightButton) {
        // Right clicks work in two steps: the first drops the selection, the next closes the
        // overlay.
        if (!m_screen) {
            close();
            return;
        }
        m_rect->hide();
        // Moves over the selection are handled there and do not reach the overlay, so the
        // magnifier's place may be out of date; it is moved before it is shown.
        m_amplifier->onPostionChange(pos.x(), pos.y());
        m_amplifier->show();
        destroyScreen();
        return;
    }
    if (event->button() != Qt::LeftButton || !m_creating)
        return;
    if (pos == m_pressPos) {
        // A click without a drag makes no selection.
        destroyScreen();
        return;
    }
    m_confirmButton->show();
    m_cancelButton->show();
    // From here on the pointer may cross the overlay without stretching the selection; its own
    // edges and corners resize it instead.
    disconnect(this, &OEScreenshot::cursorPosChange, m_screen.get(), &OEScreen::onMouseChange);
    m_amplifier->hide();
    disconnect(m_screen.get(), &OEScreen::sizeChange, m_amplifier.get(),
               &OEAmplifier::onSizeChange);
    // Later left releases return early above until a new selection is begun.
    m_creating = false;
}

void OEScreenshot::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->localPos().toPoint();
    // During the first drag the overlay holds the mouse grab from the press, so moves keep
    // arriving here even over the selection that grows beneath the pointer.
    emit cursorPosChange(pos.x(), pos.y());
    if (m_creating) {
        // The selection is a younger sibling and would otherwise cover the magnifier.
        m_amplifier->raise();
        update();
    }
}

void OEScreenshot::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Confirms while a selection exists; createScreen makes that connection and destroyScreen
    // removes it.
    Q_UNUSED(event)
    emit doubleClick();
}

void OEScreenshot::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    if (m_dimmedPicture && !m_dimmedPicture->isNull())
        painter.drawPixmap(rect(), *m_dimmedPicture);
}

void OEScreenshot::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    event->ignore();
}

void OEScreenshot::closeEvent(QCloseEvent *event)
{
    // Sent for confirming, cancelling, Escape and the closing right click alike; on confirming it
    // follows gotScreenshot.
    emit signalClose();
    QWidget::closeEvent(event);
}

void OEScreenshot::hideEvent(QHideEvent *event)
{
    Q_UNUSED(event)
}
