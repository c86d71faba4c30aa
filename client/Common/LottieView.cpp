#include "Common/LottieView.h"

#include "Common/BatchRenderer.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>
#include <QVariant>

namespace LS {

namespace {
const int kDefaultFrameRate = 60;
}

LottieView::LottieView(QWidget *parent)
    : QWidget(parent), m_timer(new QTimer(this)), m_renderer(BatchRenderer::instance())
{
    m_timer->setInterval(1000 / kDefaultFrameRate);
    connect(m_timer, &QTimer::timeout, this, &LottieView::render);
}

LottieView::LottieView(const QString &source, const QFlags<LottieFlag> &flags, QWidget *parent)
    : LottieView(parent)
{
    setLottieFlags(flags);
    setSource(source);
}

LottieView::~LottieView()
{
    if (m_renderer)
        m_renderer->deregisterAnimator(this);
}

void LottieView::setLottieFlags(const QFlags<LottieFlag> &flags)
{
    if (flags == m_flags)
        return;
    m_flags = flags;
    if (m_flags.testFlag(PlayOnce))
        m_loop = 1;
}

void LottieView::setSource(const QString &path)
{
    if (!m_renderer)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    m_source = path;
    m_sourceContent = file.readAll();
    readDocument();
    // Start where the document starts: a document whose first frame is not 0 would otherwise
    // wait for a frame that is never prepared.
    m_currentFrame = m_startFrame;

    m_renderer->registerAnimator(this);
    m_renderer->start();
    if (m_flags.testFlag(AutoPlay))
        play();
}

void LottieView::readDocument()
{
    const QJsonDocument document = QJsonDocument::fromJson(m_sourceContent);
    const QJsonObject root = document.object();
    if (document.isNull() || root.isEmpty())
        return;
    m_width = root.value(QLatin1String("w")).toVariant().toInt();
    m_height = root.value(QLatin1String("h")).toVariant().toInt();
    if (m_flags.testFlag(FixedSize))
        setFixedSize(m_width, m_height);
    else
        resize(m_width, m_height);
    m_endFrame = root.value(QLatin1String("op")).toVariant().toInt();
    m_startFrame = root.value(QLatin1String("ip")).toVariant().toInt();
    int frameRate = root.value(QLatin1String("fr")).toVariant().toInt();
    if (frameRate <= 0)
        frameRate = kDefaultFrameRate;
    m_timer->setInterval(1000 / frameRate);
}

void LottieView::setLoop(int loops)
{
    m_loop = loops;
}

void LottieView::show()
{
    QWidget::show();
    play();
}

void LottieView::hide()
{
    QWidget::hide();
    pause();
}

void LottieView::play()
{
    if (m_timer->isActive() || !m_renderer)
        return;
    handFrameToRenderer();
    m_timer->start();
}

void LottieView::pause()
{
    if (!m_timer->isActive())
        return;
    m_timer->stop();
    handFrameToRenderer();
}

bool LottieView::isInRange(int frame) const
{
    return frame >= m_startFrame && frame <= m_endFrame;
}

void LottieView::handFrameToRenderer()
{
    // A view that has played all its passes stands past its end frame; that is no frame of the
    // animation, so the renderer is not asked to prepare it.
    if (m_renderer && isInRange(m_currentFrame))
        m_renderer->gotoFrame(this, m_currentFrame);
}

void LottieView::stop()
{
    m_timer->stop();
    reset();
    render();
}

void LottieView::reset()
{
    m_loopsDone = 0;
    m_currentFrame = m_startFrame;
    if (m_renderer)
        m_renderer->gotoFrame(this, m_startFrame);
}

void LottieView::render()
{
    if (m_startFrame > m_endFrame) {
        // No frame of such a document can be painted; each tick stands for its one frame, so
        // its passes still end. The run from stop() is no tick.
        if (m_timer->isActive() && m_loop != m_loopsDone)
            stepFrame();
    } else if (m_renderer && isInRange(m_currentFrame) &&
               m_renderer->getFrame(this, m_currentFrame)) {
        update();
    }
    if (m_loop != m_loopsDone)
        return;
    if (m_loop != -1)
        m_timer->stop();
    emit finished();
    if (m_flags.testFlag(DeleteWhenFinished))
        deleteLater();
}

void LottieView::paintEvent(QPaintEvent *)
{
    // Past the end a finished view paints nothing more, so it can never count a further pass.
    if (!m_renderer || !isInRange(m_currentFrame))
        return;
    const QImage *frame = m_renderer->getFrame(this, m_currentFrame);
    if (!frame)
        return;
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        if (!m_flags.testFlag(FixedSize) && m_width != 0 && m_height != 0)
            painter.scale(qreal(width()) / m_width, qreal(height()) / m_height);
        painter.drawImage(QPointF(0, 0), *frame);
    }
    m_renderer->frameRendered(this, m_currentFrame);
    stepFrame();
}

void LottieView::stepFrame()
{
    const int painted = m_currentFrame;
    const int next = painted + 1;
    m_currentFrame = next;
    if (next >= m_startFrame && painted < m_endFrame)
        return;
    if (m_loop > 0)
        ++m_loopsDone;
    if (m_loopsDone == m_loop)
        return;
    m_currentFrame = painted >= m_endFrame ? m_startFrame : m_endFrame;
}

void LottieView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    play();
}

void LottieView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    pause();
}

} // namespace LS
