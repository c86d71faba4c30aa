/*
 * Sorts push messages by id into a handful of signals, with the course messages going to a
 * separate agent. Parsed jobs and plain id and text pairs end in the same switch, so both are
 * routed alike. The single dispatcher is created on first use and lives until the application
 * object is torn down.
 */
#include "WebSocketJobDispatcher.h"

#include "WebSocketCourseDispatchAgent.h"
#include "WebSocketJob.h"

#include <QCoreApplication>

namespace LS {

namespace {

WebSocketJobDispatcher *g_dispatcher = nullptr;

} // namespace

// The post routine runs when the QCoreApplication is destroyed, so the QObject does not outlive it
// as a function-local static would. The pointer is cleared too, so that no later call gets the
// deleted object. Creation takes no lock.
WebSocketJobDispatcher *WebSocketJobDispatcher::getInstance()
{
    if (!g_dispatcher) {
        g_dispatcher = new WebSocketJobDispatcher;
        qAddPostRoutine([] {
            delete g_dispatcher;
            g_dispatcher = nullptr;
        });
    }
    return g_dispatcher;
}

// The agent is a QObject child of the dispatcher and is deleted along with it.
WebSocketJobDispatcher::WebSocketJobDispatcher()
    : m_courseAgent(new WebSocketCourseDispatchAgent(this))
{
    // Queued connections can carry an argument of this type only once it is registered;
    // scoreNotify has one.
    qRegisterMetaType<LS::WebSocketMsgId>();
}

void WebSocketJobDispatcher::dispatch(WebSocketMsgId id, const QString &msgData)
{
    dispatchMsgData(id, msgData);
}

void WebSocketJobDispatcher::dispatchMsgData(WebSocketMsgId id, const QString &msgData)
{
    switch (id) {
    case WS_MsgID_Login_Resp:
        emit loginResponseNotify(msgData);
        return;
    case WS_MsgID_CourseAdded_Noti:
    case WS_MsgID_CourseUpdated_Noti:
    case WS_MsgID_CourseDeleted_Noti:
    case WS_MsgID_CourseWillStart_Noti:
    case WS_MsgID_CourseStarted_Noti:
    case WS_MsgID_CourseOver_Noti:
    case WS_MsgID_CourseMatesChanged_Noti:
    case WS_MsgID_HistoryListUpdated_Noti:
    case WS_MsgID_SupervisionCourseStarted_Noti:
    case WS_MsgID_SupervisionCourseFinished_Noti:
        m_courseAgent->dispatch(id, msgData);
        return;
    case WS_MsgID_FileSys_Noti:
    case WS_MsgID_FileStatus_Noti:
        emit fileSysNotify(id, msgData);
        return;
    case WS_MsgID_ScoreCard_Noti:
    case WS_MsgID_ScoreGift_Noti:
    case WS_MsgID_ChooseScoreGiftTips_Noti:
    case WS_MsgID_ScoreGiftChosen_Noti:
        emit scoreNotify(id, msgData);
        return;
    case WS_MsgID_ForceLogout_Noti:
        emit forceLogoutNotify();
        return;
    // Ids without a case are dropped silently, among them the -1 of a job that came without a
    // msgid.
    default:
        return;
    }
}

// Takes ownership: the job is deleted even if its id has no route, and the caller must not touch
// it afterwards.
void WebSocketJobDispatcher::dispatch(const WebSocketJob *job)
{
    if (!job)
        return;
    dispatchMsgData(static_cast<WebSocketMsgId>(job->msgId()), job->msgdata());
    delete job;
}

} // namespace LS
