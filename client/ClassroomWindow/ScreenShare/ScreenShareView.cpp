/*
 * Paints another participant's screen frames and keeps them centred in a display rectangle, shrunk
 * to fit with their proportions kept. Frames come in on the video thread through
 * OnScreenShareData, which notes the size under a mutex and passes the planes on to the display
 * widget. A changed size reaches AdjustSizeAndPos on the GUI thread through a queued signal.
 */
#include "ScreenShareView.h"

#include "Base/Locale.h"
#include "Common/VideoDisplayOpenGLWidget.h"

#include <QLabel>
#include <QMutexLocker>
#include <QVBoxLayout>

namespace LS {

ScreenShareView::ScreenShareView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ScreenShareView"));
    m_display = new VideoDisplayOpenGLWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_display);
    m_caption = new QLabel(
        Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_SHARING_SCREEN")), this);
    m_caption->setObjectName(QStringLiteral("ScreenShareViewTipLabel"));
    m_caption->setFixedSize(88, 28);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->move(3, 3);
    m_caption->raise();
    // Queued because the signal is emitted on the video thread, while widgets may be resized and
    // moved on the GUI thread alone.
    connect(this, &ScreenShareView::signal_adjustPos, this, &ScreenShareView::AdjustSizeAndPos,
            Qt::QueuedConnection);
}

// Takes effect at the next AdjustSizeAndPos.
void ScreenShareView::SetDisplayRect(const QRect &rect)
{
    m_displayRect = rect;
}

QSize ScreenShareView::frameSize() const
{
    QMutexLocker lock(&m_frameMutex);
    return QSize(m_frameWidth, m_frameHeight);
}

void ScreenShareView::OnScreenShareData(const unsigned char **planes,
                                        const int *lineSizes,
                                        int width,
                                        int height)
{
    bool resized = false;
    {
        QMutexLocker lock(&m_frameMutex);
        if (width != m_frameWidth || height != m_frameHeight) {
            m_frameWidth = width;
            m_frameHeight = height;
            resized = true;
        }
    }
    if (resized)
        emit signal_adjustPos();
    m_display->DisplayOneFrame(planes, lineSizes, width, height);
}

void ScreenShareView::AdjustSizeAndPos()
{
    const QSize frame = frameSize();
    const qint64 fw = frame.width(), fh = frame.height();
    if (fw <= 0 || fh <= 0)
        return;
    if (!m_displayRect.isValid()) {
        if (!parentWidget())
            return;
        m_displayRect = QRect(QPoint(0, 0), parentWidget()->size());
    }
    // 64-bit values keep the products below from overflowing. A 1920 x 1080 frame in 800 x 600 is
    // limited by the width: 800 wide, 1080 * 800 / 1920 = 450 high, and moved down by (600 - 450)
    // / 2 = 75.
    const qint64 aw = m_displayRect.width(), ah = m_displayRect.height();
    qint64 w = fw, h = fh;
    if (fw <= aw && fh <= ah) {
        // Never enlarged.
    } else if (fw <= aw || double(aw) / fw > double(ah) / fh) {
        h = ah;
        w = fw * ah / fh;
    } else {
        w = aw;
        h = fh * aw / fw;
    }
    resize(int(w), int(h));
    move(m_displayRect.left() + int(aw - w) / 2, m_displayRect.top() + int(ah - h) / 2);
}

void ScreenShareView::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_caption->move(3, 3);
    m_caption->raise();
}

} // namespace LS
