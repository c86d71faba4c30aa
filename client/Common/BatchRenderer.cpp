#include "Common/BatchRenderer.h"

#include "Common/ILottie.h"
#include "Common/LottieAnimation.h"

#include <QCoreApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QSet>

Q_LOGGING_CATEGORY(lcLottieQtBodymovinRenderThread,
                   "qt.lottieqt.bodymovin.render.thread",
                   QtWarningMsg)

struct BatchRenderer::Entry
{
    LS::ILottie *animator = nullptr;
    std::unique_ptr<LS::LottieAnimation> blueprint; // null when the document cannot be parsed
    int startFrame = 0;
    int endFrame = 0;
    int currentFrame = 0;
    int direction = 1;
    QHash<int, QImage *> frameCache;
};

BatchRenderer *BatchRenderer::m_rendererInstance = nullptr;

BatchRenderer *BatchRenderer::instance()
{
    if (!m_rendererInstance) {
        qAddPostRoutine(deleteInstance);
        m_rendererInstance = new BatchRenderer;
    }
    return m_rendererInstance;
}

void BatchRenderer::deleteInstance()
{
    delete m_rendererInstance;
    m_rendererInstance = nullptr;
}

BatchRenderer::BatchRenderer()
{
    bool ok = false;
    const int size = qEnvironmentVariableIntValue("QLOTTIE_RENDER_CACHE_SIZE", &ok);
    if (ok && size > 0) {
        qCDebug(lcLottieQtBodymovinRenderThread) << "Setting frame cache size to" << size;
        m_cacheSize = size;
    }
}

BatchRenderer::~BatchRenderer()
{
    {
        QMutexLocker locker(&m_mutex);
        requestInterruption();
        m_waitCondition.wakeAll();
    }
    quit();
    wait();
    for (Entry *entry : qAsConst(m_animData))
        deleteEntry(entry);
    m_animData.clear();
}

void BatchRenderer::deleteEntry(Entry *entry)
{
    qDeleteAll(entry->frameCache);
    delete entry;
}

void BatchRenderer::registerAnimator(LS::ILottie *animator)
{
    auto entry = new Entry;
    entry->animator = animator;
    entry->startFrame = animator->getStartFrame();
    entry->endFrame = animator->getEndFrame();
    entry->currentFrame = entry->startFrame;
    // Parsing touches nothing shared: the render thread keeps preparing frames meanwhile.
    entry->blueprint = parse(animator->getSourceContent());
    QMutexLocker locker(&m_mutex);
    if (Entry *previous = m_animData.value(animator))
        deleteEntry(previous);
    m_animData.insert(animator, entry);
    m_waitCondition.wakeAll();
}

void BatchRenderer::deregisterAnimator(LS::ILottie *animator)
{
    QMutexLocker locker(&m_mutex);
    if (Entry *entry = m_animData.take(animator))
        deleteEntry(entry);
}

bool BatchRenderer::gotoFrame(LS::ILottie *animator, int frame)
{
    QMutexLocker locker(&m_mutex);
    Entry *entry = m_animData.value(animator);
    if (!entry)
        return false;
    entry->currentFrame = frame;
    entry->direction = 1;
    pruneFrameCache(entry);
    // Frames still cached from here on need no second preparation. Left pointing at one, the
    // thread would prepare again each frame the view hands back and never reach the frames
    // after the cached ones.
    for (int step = 0; entry->frameCache.contains(entry->currentFrame) && step < frameCount(entry);
         ++step) {
        entry->currentFrame = nextFrame(entry, entry->currentFrame);
    }
    m_waitCondition.wakeAll();
    return true;
}

const QImage *BatchRenderer::getFrame(LS::ILottie *animator, int frame)
{
    QMutexLocker locker(&m_mutex);
    const Entry *entry = m_animData.value(animator);
    return entry ? entry->frameCache.value(frame) : nullptr;
}

void BatchRenderer::frameRendered(LS::ILottie *animator, int frameNumber)
{
    QMutexLocker locker(&m_mutex);
    Entry *entry = m_animData.value(animator);
    if (!entry)
        return;
    QImage *image = entry->frameCache.take(frameNumber);
    if (!image)
        return;
    delete image;
    m_waitCondition.wakeAll();
}

std::unique_ptr<LS::LottieAnimation> BatchRenderer::parse(const QByteArray &json) const
{
    std::unique_ptr<LS::LottieAnimation> animation = LS::LottieAnimation::fromData(json);
    if (!animation)
        qWarning("Lottie animation cannot be parsed; it shows nothing");
    return animation;
}

void BatchRenderer::run()
{
    qCDebug(lcLottieQtBodymovinRenderThread) << "rendering thread" << QThread::currentThread();
    // The lock is held from the stop test to the wait, and the destructor asks for the stop
    // under the same lock: its one wake-up cannot fall between the test and the wait.
    QMutexLocker locker(&m_mutex);
    while (!isInterruptionRequested()) {
        for (Entry *entry : qAsConst(m_animData))
            prerender(entry);
        m_waitCondition.wait(&m_mutex);
    }
}

int BatchRenderer::cacheLimit(const Entry *entry) const
{
    // An animation shorter than the cache could never fill it.
    return qMin(m_cacheSize, frameCount(entry));
}

int BatchRenderer::frameCount(const Entry *entry)
{
    return qMax(1, entry->endFrame - entry->startFrame + 1);
}

int BatchRenderer::nextFrame(const Entry *entry, int frame)
{
    frame += entry->direction;
    if (frame > entry->endFrame)
        return entry->startFrame;
    if (frame < entry->startFrame)
        return entry->endFrame;
    return frame;
}

void BatchRenderer::prerender(Entry *entry)
{
    const int limit = cacheLimit(entry);
    // Bounded to one pass, so stale frames in the cache can never keep the loop going.
    for (int step = 0; entry->frameCache.size() < limit && step <= frameCount(entry); ++step) {
        const int frame = entry->currentFrame;
        if (!entry->frameCache.contains(frame)) {
            const QImage image =
                entry->blueprint ? entry->blueprint->render(frame - entry->startFrame) : QImage();
            entry->frameCache.insert(frame, new QImage(image));
        }
        qCDebug(lcLottieQtBodymovinRenderThread) << "Frame drawn to cache. FN:" << frame;
        emit frameReady(entry->animator, frame);
        entry->currentFrame = nextFrame(entry, frame);
    }
}

void BatchRenderer::pruneFrameCache(Entry *entry)
{
    // Keep only the frames the thread would prepare next from the current frame. Frames
    // further ahead (left over when a view rewinds) would otherwise fill the cache and the
    // frame the view waits for would never be prepared.
    QSet<int> wanted;
    int frame = entry->currentFrame;
    for (int i = 0; i < cacheLimit(entry); ++i) {
        wanted.insert(frame);
        frame = nextFrame(entry, frame);
    }
    for (auto it = entry->frameCache.begin(); it != entry->frameCache.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        qCDebug(lcLottieQtBodymovinRenderThread) << "Remove frame from cache" << it.key();
        delete it.value();
        it = entry->frameCache.erase(it);
    }
}
