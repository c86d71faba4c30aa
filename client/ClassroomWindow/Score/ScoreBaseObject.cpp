#include "ScoreBaseObject.h"

#include "CongratulationWidget.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Gadget/ScoreHttpHelper.h"
#include "MainWindow/Score/ScoreNotifier.h"

#include <QWidget>

namespace LS {

ScoreBaseObject::ScoreBaseObject(QObject *parent)
    : QObject(parent)
    , m_httpHelper(new ScoreHttpHelper(this))
    , m_notifier(new ScoreNotifier(this))
    , m_parentWidget(qobject_cast<QWidget *>(parent))
{
    connect(ZoneFrameWrapper::GetInstance(), &ZoneFrameWrapper::signal_sync_score, this,
            [this](const ScoreSyncCmd &cmd) { processSync(cmd); });
}

ScoreBaseObject::~ScoreBaseObject() = default;

void ScoreBaseObject::processSync(const ScoreSyncCmd &cmd)
{
    // The command's uid is its sender's; the name shown is the one the room knows, not the
    // one the message claims.
    UserInfo sender;
    if (!ZoneFrameWrapper::GetInstance()->GetUserInfo(cmd.uid, sender))
        return;
    GetGiftItemNotifyResp resp;
    resp.uid = cmd.uid;
    resp.user_name = QString::fromStdString(sender.name);
    resp.item_url = cmd.item_url;
    if (m_congratulation)
        m_pendingCongratulations.append(resp);
    else
        showCongratulationMsg(resp);
}

void ScoreBaseObject::onPKResultWidgetDestroyed() {}

void ScoreBaseObject::showCongratulationMsg(const GetGiftItemNotifyResp &resp)
{
    QWidget *parent = qobject_cast<QWidget *>(this->parent());
    if (!parent)
        return;
    m_congratulation = new CongratulationWidget(resp, parent);
    connect(m_congratulation, &CongratulationWidget::closed, this, [this] {
        if (m_pendingCongratulations.isEmpty()) {
            m_congratulation = nullptr;
            return;
        }
        showCongratulationMsg(m_pendingCongratulations.takeFirst());
    });
    m_congratulation->show();
}

QString ScoreBaseObject::currentCourseId()
{
    ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    return classroom ? classroom->GetCourseInfo().course_id : QString();
}

} // namespace LS
