#pragma once

#include <QFrame>

class QPainter;

namespace LS {

// A frame with a 5-pixel image shadow around a white content frame.
class ShadowView : public QFrame
{
    Q_OBJECT
public:
    explicit ShadowView(QWidget *parent = nullptr);

    void DrawShadow(QPainter &painter);

    // Draws the eight shadow tiles of width `width` around a box of `size`.
    // With `cached` the pictures are loaded once per process, else on every call.
    static void DrawShadowImages(QPainter &painter, QSize size, int width, bool cached);

protected:
    // The frame inside the shadow on which a subclass lays its content out.
    QFrame *GetContentFrame() const { return m_content; }
    void paintEvent(QPaintEvent *event) override;

private:
    QFrame *m_content = nullptr;
};

} // namespace LS
