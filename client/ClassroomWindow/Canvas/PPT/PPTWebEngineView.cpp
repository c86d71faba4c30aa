#include "PPTWebEngineView.h"

namespace LS {

PPTWebEngineView::PPTWebEngineView(ClassMode mode, const CoursewareInfo &info, QWidget *parent)
    : CoursewareBaseWidget(mode, info, parent)
{
}

void PPTWebEngineView::HandleTriggerSyncCmd(const std::shared_ptr<BaseCmd> &cmd)
{
    Q_UNUSED(cmd)
}

void PPTWebEngineView::HandleH5TriggerSyncCmd(const std::shared_ptr<BaseCmd> &cmd)
{
    Q_UNUSED(cmd)
}

} // namespace LS
