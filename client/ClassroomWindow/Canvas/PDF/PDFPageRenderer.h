#pragma once

#include <QImage>
#include <QObject>
#include <QVector>

#include <memory>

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
    // Asks the page being rendered, if any, to stop, and returns at once: the plug-in may
    // only stop between drawing operations, so a page that is one large picture runs to its
    // end. The thread then lets go of the reader by itself.
    ~PDFPageRenderer() override;

    // The pages still wanted at `width`, most wanted first; replaces every earlier wish. A page
    // being rendered at that width is not rendered again.
    void request(const QVector<int> &pages, int width);

    // Waits for the renders that closed renderers left running. Before the plug-in's code goes
    // and when the application ends; a renderer that is still open is not waited for.
    static void waitForClosed();

signals:
    // On the thread the renderer belongs to; a null image for a page the plug-in could not
    // render.
    void rendered(int page, int width, const QImage &image);

private:
    struct Work;
    static void run(Work &work);

    std::shared_ptr<Work> m_work;
    // Left to run to its end when the renderer goes, then deleted by a later close or by
    // waitForClosed().
    QThread *m_thread = nullptr;
};

} // namespace LS
