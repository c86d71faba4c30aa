#pragma once

#include <QFrame>
#include <QMutex>
#include <QRect>
#include <QSize>

class QLabel;

namespace LS {

class VideoDisplayOpenGLWidget;

// The receivers' frame on the canvas that shows another participant's shared screen,
// fitted into a display rectangle without ever being enlarged.
class ScreenShareView : public QFrame
{
    Q_OBJECT

public:
    explicit ScreenShareView(QWidget *parent = nullptr);

    // An invalid rectangle stands for the whole parent.
    void SetDisplayRect(const QRect &rect);
    QRect displayRect() const { return m_displayRect; }
    // The size of the latest frame; (0, 0) before the first.
    QSize frameSize() const;
    VideoDisplayOpenGLWidget *displayWidget() const { return m_display; }

    // One I420 frame; called on the library's video thread. A frame of a new size asks
    // the GUI thread for one refit.
    void
    OnScreenShareData(const unsigned char **planes, const int *lineSizes, int width, int height);

public slots:
    void AdjustSizeAndPos();

signals:
    void signal_adjustPos();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    VideoDisplayOpenGLWidget *m_display = nullptr;
    QLabel *m_caption = nullptr;
    QRect m_displayRect;
    // The frame size is written on the video thread and read on the GUI thread.
    mutable QMutex m_frameMutex;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
};

} // namespace LS
