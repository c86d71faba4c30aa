#pragma once

#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"

namespace LS {

// A slide deck played in a web view.
class PPTWebEngineView : public CoursewareBaseWidget
{
    Q_OBJECT
public:
    PPTWebEngineView(ClassMode mode, const CoursewareInfo &info, QWidget *parent);

    // A media trigger of the deck from the room's control messages.
    void HandleTriggerSyncCmd(const std::shared_ptr<BaseCmd> &cmd);
    // The deck's last web trigger from the room's store.
    void HandleH5TriggerSyncCmd(const std::shared_ptr<BaseCmd> &cmd);
};

} // namespace LS
