#pragma once

#include <QString>
#include <QVector>

namespace LS {

// A sync command: what clients of one classroom tell each other, apart from strokes and
// the pointer. Receivers switch on `type` and down-cast with a checked cast; the JSON
// form is written and read by ConvertSyncCmdToJson and ConvertJsonToSyncCmd.
class BaseCmd
{
public:
    explicit BaseCmd(qint32 cmdType = 0) : type(cmdType) {}
    virtual ~BaseCmd();

    BaseCmd(const BaseCmd &) = default;
    BaseCmd &operator=(const BaseCmd &) = default;
    BaseCmd(BaseCmd &&) = default;
    BaseCmd &operator=(BaseCmd &&) = default;

    quint32 to_uid = 0;
    qint32 ver = 1;
    qint32 type = 0;
};

struct CWBookmarkItem
{
    qint32 pos = 0;
    QString desc;
};

// One seat video placed on the canvas, in standard coordinates.
struct UserCameraStateItem
{
    qint32 uid = 0;
    qint32 x = 0;
    qint32 y = 0;
    qint32 index = 0;
    qint32 state = 0;
    qint32 width = 0;
    qint32 height = 0;
};

struct PKGroupItem
{
    qint32 id = 0; // 0 red, 1 blue
    qint32 praise_count = 0;
};

class ChatEvent : public BaseCmd
{
public:
    static constexpr qint32 kType = 1;
    static constexpr int kMaxMsgBytes = 255;
    ChatEvent() : BaseCmd(kType) {}

    // Copies `text` as UTF-8 into `msg`, cut to at most kMaxMsgBytes bytes at a
    // character boundary, always followed by a zero byte.
    void SetMsg(const QString &text);
    // The text of `msg` up to its first zero byte.
    QString Msg() const;

    qint32 uid = 0;
    char msg[kMaxMsgBytes + 1] = {};
};

class HandupCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 2;
    HandupCmd() : BaseCmd(kType) {}
    qint32 uid = 0;
};

// Nobody in this client sends it; it is only accepted.
class WindowStateSyncCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 3;
    WindowStateSyncCmd() : BaseCmd(kType) {}
    qint32 state = 0;
};

class CWMetaSyncCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 4;
    CWMetaSyncCmd() : BaseCmd(kType) {}
    qint32 cw_id = 0;
    qint32 cw_zorder = 0;
    static constexpr qint32 kKinds = 9; // courseware kinds: 0 unknown, 1 whiteboard … 8 image
    qint32 cw_type = 0;                 // a read one of no known kind is 0
    qint32 cw_flags = 0;
    qint32 uid = 0;
    QString cw_name;
    QString cw_netpath;
    QString cw_ori_url;
    QString cw_conv_url;
    QString cw_package_url;
    QVector<CWBookmarkItem> bookmark;
};

class CWTotalStateSyncCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 6;
    CWTotalStateSyncCmd() : BaseCmd(kType) {}
    qint32 max_id = 0;
};

class PraiseCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 7;
    PraiseCmd() : BaseCmd(kType) {}
    qint32 uid = 0;
};

class ReportEchoCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 8;
    ReportEchoCmd() : BaseCmd(kType) {}
    qint32 uid = 0;
};

class UserCameraStateCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 9;
    UserCameraStateCmd() : BaseCmd(kType) {}
    QVector<UserCameraStateItem> data;
};

class RotateStageData : public BaseCmd
{
public:
    static constexpr qint32 kType = 10;
    RotateStageData() : BaseCmd(kType) {}
    bool is_on = false;
    qint32 time = 0;
};

class PraiseRankingData : public BaseCmd
{
public:
    static constexpr qint32 kType = 11;
    PraiseRankingData() : BaseCmd(kType) {}
};

class AnswerCardSyncCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 12;
    AnswerCardSyncCmd() : BaseCmd(kType) {}
    QVector<QString> options;
    QVector<QString> results;
    // Card state (hides the command type): 0 prepared, 1 answer committed, 2 ended, 3 closed.
    qint32 type = 0;
};

class ScoreSyncCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 13;
    ScoreSyncCmd() : BaseCmd(kType) {}
    quint32 uid = 0;
    QString user_name;
    QString item_url;
};

class GadgetDestroyCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 20;
    GadgetDestroyCmd() : BaseCmd(kType) {}
    // The tool to close (hides the command type): 1 timer, 2 race, 5 dice.
    qint32 type = 0;
    static constexpr bool isTool(qint32 tool) { return tool == 1 || tool == 2 || tool == 5; }
};

class DiceGadgetPlayCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 21;
    DiceGadgetPlayCmd() : BaseCmd(kType) {}
    quint8 number = 0; // 0 opens the dice, 1 and up is the thrown number
};

class RaceGadgetStartCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 22;
    RaceGadgetStartCmd() : BaseCmd(kType) {}
    qint32 uid = 0;
    quint8 student = 0; // 1 when a student pressed
};

class RaceGadgetFinishCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 23;
    RaceGadgetFinishCmd() : BaseCmd(kType) {}
    qint32 uid = 0;
};

class TimerGadgetStartCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 24;
    TimerGadgetStartCmd() : BaseCmd(kType) {}
    qint32 time = 0;
};

class PPTTriggerSyncCommand : public BaseCmd
{
public:
    static constexpr qint32 kType = 30;
    PPTTriggerSyncCommand() : BaseCmd(kType) {}
    qint32 cw_id = -1;
    QString element_id;
    qint32 flag = 0; // 1 media playing, 2 media paused, 4 trigger
    qint32 value = 0;
};

class AnswerSheetUserCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 40;
    AnswerSheetUserCmd() : BaseCmd(kType) {}
    qint32 id = 0;
    qint32 page = 0;
};

class AnswerSheetBoardCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 41;
    AnswerSheetBoardCmd() : BaseCmd(kType) {}
    qint32 boardId = 0;
};

class AnswerSheetActionCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 42;
    AnswerSheetActionCmd() : BaseCmd(kType) {}
    qint32 page = 0;
    static constexpr qint32 kActions = 3;
    qint32 action = 0; // 0 idle, 1 answering, 2 checking
};

// Sent by other clients only.
class UserAFKStateChangedCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 43;
    UserAFKStateChangedCmd() : BaseCmd(kType) {}
    qint32 uid = 0;
    qint32 state = 0;
};

class PKMetaSyncCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 44;
    PKMetaSyncCmd() : BaseCmd(kType) {}
    bool available = true;
    QVector<PKGroupItem> groups;
    qint32 user_info_length = 7; // bytes per member record in the member packages
};

// Sent by other clients only.
class UserDeviceAuthorizationStateCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 45;
    UserDeviceAuthorizationStateCmd() : BaseCmd(kType) {}
    quint32 state_bits = 0;
};

class PreOpenCameraCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 46;
    PreOpenCameraCmd() : BaseCmd(kType) {}
};

} // namespace LS
