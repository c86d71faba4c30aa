#pragma once

#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardMediaWidget.h"

class QFrame;
class QLabel;
class QPushButton;

namespace LS {

// A board video at rest: its snapshot with a play button. A playing video is controlled
// from its player window, so there is no pause control here.
class BoardVideoMediaWidget : public BoardMediaWidget
{
    Q_OBJECT
public:
    explicit BoardVideoMediaWidget(QGraphicsItem *parent);

    void setIcon(const QString &path);

    void setPos(int pos) override;
    void setTime(int time) override;
    void setLoop(bool loop) override;
    void setPlay(bool play) override;
    void setName(const QString &name) override;
    void setFinished(bool finished) override;
    // A clip that cannot be played says so over its picture, with a reload in place of the
    // play button; a playing video's failure shows in its player window.
    void setFailed(bool failed, const QString &tip) override;

    QLabel *getPictureLabel() const { return m_pictureLabel; }
    QPushButton *getPlayButton() const { return m_playButton; }
    QFrame *getFailPanel() const { return m_failPanel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeFailPanel();

    QFrame *m_frame = nullptr;
    QLabel *m_pictureLabel = nullptr;
    QPushButton *m_playButton = nullptr;
    QFrame *m_failPanel = nullptr;
};

} // namespace LS
