#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>

#include <memory>

// The magnifier beside the pointer: an enlarged piece of the grabbed screen around the
// pointer with a cross-hair, the selection's size and the colour under the pointer.
class OEAmplifier : public QWidget
{
    Q_OBJECT

public:
    OEAmplifier(std::shared_ptr<QPixmap> picture, QWidget *parent = nullptr);

    // "RGB:(r,g,b)" of the grabbed pixel under the pointer.
    QString colourText() const;
    QString sizeText() const;

public slots:
    void onSizeChange(int w, int h);
    // (x, y) is the pointer in the overlay.
    void onPostionChange(int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize m_selectionSize{0, 0};
    QPoint m_pointer;
    int m_side = 0;
    int m_imageHeight = 0;
    std::shared_ptr<QPixmap> m_picture;
};
