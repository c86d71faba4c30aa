#pragma once

#include <QObject>
#include <QSize>

class QGraphicsItem;
class QGraphicsObject;

namespace LS {

class MediaVideoItem;

// Shows a board video inside its player window, keeping the picture's aspect.
class BoardPlayerRenderer : public QObject
{
    Q_OBJECT
public:
    explicit BoardPlayerRenderer(QGraphicsObject *parent);

    void setZValue(double z);
    // The aspect the picture keeps; a negative dimension lets it fill the window.
    void setStandardSize(const QSize &size) { m_standardSize = size; }
    void resize(const QSizeF &size);

    QGraphicsItem *getItem() const;
    MediaVideoItem *getRenderer() const { return m_renderer; }

private:
    QSize m_standardSize = QSize(-1, -1);
    MediaVideoItem *m_renderer = nullptr;
};

} // namespace LS
