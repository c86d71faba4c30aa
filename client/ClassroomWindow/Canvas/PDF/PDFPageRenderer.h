#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QVector>
#include <QWaitCondition>

#include <atomic>

QT_BEGIN_NAMESPACE
class QThread;
QT_END_NAMESPACE

namespace LS {

class PDFReader;

// Renders the pages of one reader on a thread of its own, so that a page turn never waits for
// the plug-in. Once it runs, nothing else may call the reader.
class PDFPageRenderer : public QObject
{
    Q_OBJECT
public:
    explicit PDFPageRenderer(PDFReader &reader, QObject *parent = nullptr);
    // Stops the page being rendered, if any, and waits until the plug-in has let go of it.
    ~PDFPageRenderer() override;

    // The pages still wanted at `width`, most wanted first; replaces every earlier wish. A page
    // being rendered at that width is not rendered again.
    void request(const QVector<int> &pages, int width);

signals:
    // From the rendering thread; a null image for a page the plug-in could not render.
    void rendered(int page, int width, const QImage &image);

private:
    void run();

    PDFReader &m_reader;
    QThread *m_thread = nullptr;
    QMutex m_mutex;
    QWaitCondition m_wake;
    QVector<int> m_queue;
    int m_width = 0;
    int m_busyPage = -1;
    int m_busyWidth = 0;
    bool m_stop = false;
    // Read by the plug-in while it renders, without the lock.
    std::atomic<bool> m_abort{false};
};

} // namespace LS
