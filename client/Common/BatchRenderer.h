#pragma once

#include <QHash>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <memory>

class QImage;

namespace LS {
class ILottie;
class LottieAnimation;
} // namespace LS

// The one render thread of all Lottie views: it prepares the next frames of every registered
// animation ahead of painting. Every operation but run() is called on the GUI thread.
class BatchRenderer : public QThread
{
    Q_OBJECT

public:
    static BatchRenderer *instance();
    static void deleteInstance();
    ~BatchRenderer() override;

    // The prepared picture of that frame, or null. The picture stays valid until the GUI
    // thread hands the frame back through frameRendered, gotoFrame or deregisterAnimator. An
    // animation that cannot be parsed gets empty pictures, so its views paint nothing.
    const QImage *getFrame(LS::ILottie *animator, int frame);
    std::unique_ptr<LS::LottieAnimation> parse(const QByteArray &json) const;

signals:
    void frameReady(LS::ILottie *animator, int frameNumber);

public slots:
    void registerAnimator(LS::ILottie *animator);
    void deregisterAnimator(LS::ILottie *animator);
    bool gotoFrame(LS::ILottie *animator, int frame);
    void frameRendered(LS::ILottie *animator, int frameNumber);

protected:
    void run() override;

private:
    struct Entry;

    BatchRenderer();
    void prerender(Entry *entry);
    void pruneFrameCache(Entry *entry);
    int cacheLimit(const Entry *entry) const;
    static int frameCount(const Entry *entry);
    static int nextFrame(const Entry *entry, int frame);
    static void deleteEntry(Entry *entry);

    static BatchRenderer *m_rendererInstance;

    QMutex m_mutex;
    QWaitCondition m_waitCondition;
    int m_cacheSize = 2;
    QHash<LS::ILottie *, Entry *> m_animData;
};
