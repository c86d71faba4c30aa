/*
 * Turns score sync commands into congratulation banners, shown one after another. processSync
 * looks up the sender, then shows the banner at once, queues it or drops it; when a banner reports
 * closed, the handler in showCongratulationMsg takes the next from the queue. The pointer to the
 * banner on screen decides which way a command goes, and the uid beside it serves to spot a
 * repeat.
 */
#include "ScoreBaseObject.h"

#include "CongratulationWidget.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Gadget/ScoreHttpHelper.h"
#include "MainWindow/Score/ScoreNotifier.h"

#include <QDebug>
#include <QWidget>

#include <algorithm>

namespace LS {
namespace {

// Each pop-up holds the banner for about three and a half seconds.
constexpr int kMaxWaitingCongratulations = 3;

} // namespace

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
    if (!m_congratulation) {
        showCongratulationMsg(resp);
        return;
    }
    // Compared by uid, so two students who share a name are not taken for one.
    const auto sameStudent = [&resp](const GetGiftItemNotifyResp &waiting) {
        return waiting.uid == resp.uid;
    };
    if (m_congratulatedUid == resp.uid || std::any_of(m_pendingCongratulations.cbegin(),
                                                      m_pendingCongratulations.cend(), sameStudent))
        return;
    // With one banner up and three waiting, a command from a fifth student is dropped.
    if (m_pendingCongratulations.size() >= kMaxWaitingCongratulations) {
        qWarning() << "congratulation of" << resp.uid
                   << "dropped:" << m_pendingCongratulations.size() << "already waiting";
        return;
    }
    m_pendingCongratulations.append(resp);
}

// Does nothing here; the student flow overrides it to release waiting cards.
void ScoreBaseObject::onPKResultWidgetDestroyed() {}

void ScoreBaseObject::showCongratulationMsg(const GetGiftItemNotifyResp &resp)
{
    QWidget *parent = qobject_cast<QWidget *>(this->parent());
    if (!parent)
        return;
    m_congratulation = new CongratulationWidget(resp, parent);
    m_congratulatedUid = resp.uid;
    // Runs before the old banner closes. With nothing waiting the pointer is cleared at once, so a
    // command that comes before the deletion shows its banner straight away instead of queueing
    // behind one that has faded out.
    connect(m_congratulation, &CongratulationWidget::closed, this, [this] {
        if (m_pendingCongratulations.isEmpty()) {
            m_congratulation = nullptr;
            m_congratulatedUid = 0;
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
