#pragma once

#include "ClassroomWindow/Board/BoardStandardObject.h"

#include <QColor>
#include <QSizeF>

QT_BEGIN_NAMESPACE
class QSvgRenderer;
QT_END_NAMESPACE

namespace LS {

class BoardObjectLayer;

// A star, heart or cloud picture in one colour. Its type and colour are fixed once its
// picture is built; it keeps the picture's aspect ratio when sized.
class BoardStickerObject : public BoardStandardObject
{
    Q_OBJECT
public:
    enum StickerType { Star = 1, Heart = 2, Cloud = 3 };

    explicit BoardStickerObject(BoardObjectLayer *layer);
    BoardStickerObject(StickerType type, const QColor &color, BoardObjectLayer *layer);

    void setStyle(int type, const QColor &color);
    // The size in the view's units; the picture covers it.
    void setSize(const QSizeF &size);
    QSizeF getSize() const;
    int getType() const { return m_type; }
    QColor getColor() const { return m_color; }
    bool hasPicture() const { return m_renderer != nullptr; }

    bool isRemovable() const override;
    QRectF rect() const override;
    void draw(QPainter *painter) override;
    BoardBoundingBox *createBoundingBox() override;

private slots:
    void onBoundingBoxResized();
    void onBoundingBoxResizing();

private:
    int m_type = 0;
    QSizeF m_size = QSizeF(-1, -1);
    QColor m_color;
    QSvgRenderer *m_renderer = nullptr;
};

} // namespace LS
