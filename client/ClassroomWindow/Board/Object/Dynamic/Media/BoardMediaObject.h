#pragma once

#include "ClassroomWindow/Board/BoardStandardObject.h"

#include <QColor>

namespace LS {

class BoardMediaWidget;
class BoardMultimediaLayer;

// A medium on the board: its state shared by everyone in the room (position and duration
// in whole seconds, loop, playing, name, path) and its control widget. Playing is done by
// the multimedia layer, which listens to played, paused, seeked and destroyed and reports
// position, duration and the end back. Position -1 marks a finished medium.
class BoardMediaObject : public BoardStandardObject
{
    Q_OBJECT
public:
    static constexpr int kFinishedPos = -1;
    // A received record that carries no position.
    static constexpr int kKeepPos = -2;

    BoardMediaObject(bool squeezable, BoardMediaWidget *widget, BoardMultimediaLayer *layer);

    virtual unsigned short getMediaId() const = 0;

    int getPos() const { return m_pos; }
    int getTime() const { return m_time; }
    bool isLooping() const { return m_looping; }
    bool isPlaying() const { return m_playing; }
    QString getName() const { return m_name; }
    QString getPath() const { return m_path; }
    BoardMediaWidget *getWidget() const { return m_widget; }

    void setPos(int pos);
    void setTime(int time);
    void setLoop(bool loop);
    void setName(const QString &name);
    void setPath(const QString &path);
    void setPlay(bool play);
    // The engine's position report.
    void update(int pos);
    // The engine reached the end of the medium.
    void setFinished();
    void pause();
    bool isFailed() const { return m_failed; }
    // The local player's failure, shown here only: the room's state of the medium stays.
    // tip: why, in the user's words (BoardMediaWidget::setFailed).
    void setFailed(bool failed, const QString &tip = QString());
    void markFailed(const QString &tip = QString()) { setFailed(true, tip); }

    void squeeze() override;
    void unsqueeze() override;
    void objectPositionChanged(const QPointF &position) override;

    void setupDropShadow(double dx, double dy, double blur, const QColor &color);

    using QGraphicsItem::update;

signals:
    void played();
    void paused();
    void seeked();
    void changed();
    // The user asked to open the medium again after a failure.
    void reloaded();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private slots:
    void onPlayButtonClicked();
    void onPauseButtonClicked();
    void onProgressSliderDragged(int value);
    void onReloadButtonClicked();

private:
    // Keeps a dragged object inside the visible part of the board.
    QPointF clampToView(const QPointF &position) const;

    int m_pos = 0;
    int m_time = 0;
    bool m_looping = false;
    bool m_playing = false;
    QString m_name;
    QString m_path;
    bool m_squeezed = false;
    bool m_failed = false;
    BoardMediaWidget *m_widget = nullptr;
};

} // namespace LS
