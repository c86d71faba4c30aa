#pragma once

#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"

namespace LS {

class PlainBoardView;

// A whiteboard courseware: a tall blank board whose vertical position every participant
// shares. Strokes and objects travel with the board itself; the window adds the position.
class BoardCWView : public CoursewareBaseWidget
{
    Q_OBJECT
public:
    BoardCWView(ClassMode mode, const CoursewareInfo &info, QWidget *parent);

    PlainBoardView *GetPlainBoard() const;
    // A whiteboard behind others is laid out all the same once the canvas is: its board
    // places what the room holds for it on its pages, shown or not.
    void adjust(QSize size) override;

public slots:
    void HandleInitSyncCmd(std::shared_ptr<BaseCmd> cmd) override;
    void HandleSyncCmd(std::shared_ptr<BaseCmd> cmd) override;
    void Sync() override;
    void onMainBoardPositionChanged(int position);

private:
    // Scrolls the board to the kept place at its present size.
    void showPlace();

    // Set while a received position is applied, so that it is not sent back.
    bool m_applying = false;
    // The position in the room's units, as last received or scrolled to here: what this
    // window writes, and what its board shows after every layout.
    int m_place = 0;
};

} // namespace LS
