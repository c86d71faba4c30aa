#pragma once

#include <QFrame>
#include <QPixmap>

class QVariantAnimation;

namespace LS {

// The mask over a classroom window that is being rebuilt. It fades in and out without an
// opacity effect and without waiting for the fade: for a fade it draws a picture of what lies
// beneath it, taken once, and its own picture over that at the fade's opacity, so that each
// step of the fade repaints the mask alone, never the window beneath. Between the fades it is
// a plain translucent frame over the live window.
class RebuildMask : public QFrame
{
    Q_OBJECT
public:
    explicit RebuildMask(QWidget *parent);

    // What the mask shows over its background.
    QWidget *content() const { return m_content; }
    // Shows the mask, fading in. One that is lifting is wholly shown again at once.
    void fadeIn();
    // Fades the mask out; it deletes itself once it is gone.
    void fadeOut();
    bool isFading() const;
    bool isLifting() const { return m_lifting; }

signals:
    // The mask begins to lift: what lies beneath it is what the class sees next.
    void lifting();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void startFade(qreal from, qreal to);
    // Ends a fade where it stands and shows the mask plain.
    void endFade();
    QPixmap pictureOfMask();

    QWidget *m_content = nullptr;
    QVariantAnimation *m_fade = nullptr;
    qreal m_opacity = 1.0;
    bool m_lifting = false;
    QPixmap m_beneath;
    QPixmap m_look;
};

} // namespace LS
