#pragma once

#include <QMetaType>

namespace LS {

// Message ids of the push channel's application level.
enum WebSocketMsgId {
    WS_MsgID_Ack = 10,
    WS_MsgID_Login_Req = 100,
    WS_MsgID_Login_Resp = 101,
    WS_MsgID_KeepAlive_Req = 102,
    WS_MsgID_Logout_Req = 103,
    WS_MsgID_UserStatus_Req = 105,
    WS_MsgID_CourseAdded_Noti = 111,
    WS_MsgID_CourseUpdated_Noti = 112,
    WS_MsgID_CourseDeleted_Noti = 113,
    WS_MsgID_CourseWillStart_Noti = 114,
    WS_MsgID_CourseStarted_Noti = 115,
    WS_MsgID_CourseOver_Noti = 116,
    WS_MsgID_CourseMatesChanged_Noti = 117,
    WS_MsgID_FileSys_Noti = 118,
    WS_MsgID_FileStatus_Noti = 119,
    WS_MsgID_HistoryListUpdated_Noti = 120,
    WS_MsgID_ScoreCard_Noti = 121,
    WS_MsgID_ScoreGift_Noti = 122,
    WS_MsgID_ChooseScoreGiftTips_Noti = 123,
    WS_MsgID_ScoreGiftChosen_Noti = 124,
    WS_MsgID_ForceLogout_Noti = 150,
    WS_MsgID_SupervisionCourseStarted_Noti = 160,
    WS_MsgID_SupervisionCourseFinished_Noti = 161,
};

// Presence reported on the push channel and in its heartbeats.
enum WSUserStatus {
    WS_UserStatus_NotInClassroom = 2,
    WS_UserStatus_InClassroom = 3,
};

// Delivery classes of push frames, indexed as the job layer's start ids are.
enum WebSocketChannel {
    WS_Channel_None = 0,
    WS_Channel_Notice = 1,
    WS_Channel_Reliable = 2,
    WS_Channel_Sequence = 3,
};

} // namespace LS

Q_DECLARE_METATYPE(LS::WebSocketMsgId)
