#pragma once

#include <QWidget>

namespace LS {

class MediaFrameSink;

// A video output for windows: shows its sink's latest picture centred with its aspect kept, on
// black. Point a player at it with player->setFrameSink(widget->frameSink()).
class MediaVideoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MediaVideoWidget(QWidget *parent = nullptr);

    MediaFrameSink *frameSink() const { return m_sink; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MediaFrameSink *m_sink;
};

} // namespace LS
