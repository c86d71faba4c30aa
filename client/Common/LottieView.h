/*
 * Shows a Lottie animation in a widget that doubles as an ILottie, through which the frame range
 * and source content can be read. The playback position, loop counts and frame range live in the
 * widget itself, beside a timer and a guarded renderer pointer.
 */
#pragma once

#include "Common/ILottie.h"

#include <QPointer>
#include <QWidget>

class BatchRenderer;
class QTimer;

namespace LS {

// Plays a Lottie animation whose frames the shared render thread prepares ahead.
class LottieView : public QWidget, public ILottie
{
    Q_OBJECT

public:
    // Each flag is a bit of its own so that they combine: PlayOnce | AutoPlay is 6. A new flag
    // needs an unused power of two.
    enum LottieFlag {
        PlayOnce = 2,
        AutoPlay = 4,
        FixedSize = 8, // the widget takes the design size and is painted unscaled
        DeleteWhenFinished = 64,
    };
    Q_DECLARE_FLAGS(LottieFlags, LottieFlag)

    explicit LottieView(QWidget *parent = nullptr);
    LottieView(const QString &source, const QFlags<LottieFlag> &flags, QWidget *parent = nullptr);
    ~LottieView() override;

    void setLottieFlags(const QFlags<LottieFlag> &flags);
    void setSource(const QString &path);
    void setLoop(int loops); // -1 plays for ever

    int getEndFrame() const override { return m_endFrame; }
    int getStartFrame() const override { return m_startFrame; }
    QByteArray getSourceContent() const override { return m_sourceContent; }

signals:
    void finished();

public slots:
    // QWidget's show() and hide() are not virtual, so these two replace them only for calls
    // through a LottieView; a call through a QWidget pointer bypasses them.
    void show();
    void hide();
    void play();
    void stop();
    void pause();

private slots:
    void reset();
    void render();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    QFlags<LottieFlag> m_flags;

private:
    void readDocument();
    void stepFrame();
    bool isInRange(int frame) const;
    void handFrameToRenderer();

    int m_width = 0;
    int m_height = 0;
    int m_loop = -1;
    int m_loopsDone = 0;
    int m_endFrame = 0;
    int m_startFrame = 0;
    int m_currentFrame = 0;
    QString m_source;
    QByteArray m_sourceContent;
    // Has no initialiser here, unlike the counters above, so every constructor must set it.
    QTimer *m_timer;
    QPointer<BatchRenderer> m_renderer; // gone once the application object is destroyed
};

} // namespace LS

Q_DECLARE_OPERATORS_FOR_FLAGS(LS::LottieView::LottieFlags)
