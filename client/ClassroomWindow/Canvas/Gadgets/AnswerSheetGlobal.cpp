/*
 * Reads the room's members through the zone bridge and writes the answer sheet's state to the
 * room's key-value store. The student list fixes who owns which page, and those same pages then
 * name the keys that synchronizeAnswerSheetBasis writes. At a start clearAuthorization has to run
 * before that function, which raises the room's sheet flag.
 */
#include "AnswerSheetGlobal.h"

#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/Zone/RoomUser.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "IZoneFrame.h"

#include <map>

namespace LS {
namespace {

Zontra::IZoneFrame *zoneFrame()
{
    return ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
}

bool readOtherUsers(std::map<uint32_t, Zontra::UserInfo> &users)
{
    return ZoneFrameWrapper::GetInstance()->GetUserMap(users);
}

} // namespace

// The map runs in ascending uid, and a page is the list's length before the append: uids 5
// (student), 7 (teacher) and 9 (student) give pages 0 and 1. A failed read gives an empty list.
QList<ASUser> getStudentList()
{
    QList<ASUser> students;
    std::map<uint32_t, Zontra::UserInfo> users;
    if (!readOtherUsers(users))
        return students;
    for (const auto &entry : users) {
        if (!IsStudent(entry.second.role))
            continue;
        ASUser user;
        user.id = qint32(entry.first);
        user.page = students.size();
        user.name = QString::fromStdString(entry.second.name);
        students.append(user);
    }
    return students;
}

int getMyUserId()
{
    Zontra::IZoneFrame *frame = zoneFrame();
    Zontra::UserInfo self;
    // Without a frame, or when the lookup fails, the id is 0.
    if (!frame || frame->get_local_user(self) != 0)
        return 0;
    return int(self.uid);
}

void clearAuthorization()
{
    std::map<uint32_t, Zontra::UserInfo> users;
    if (!readOtherUsers(users))
        return;
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    for (const auto &entry : users) {
        if (HasStateBit(entry.second.state, UserStateBit::Pen))
            bridge->SetUserPenState(entry.first, false);
        if (HasStateBit(entry.second.state, UserStateBit::Board))
            bridge->SetUserAuthorizeState(entry.first, false);
    }
}

void synchronizeAnswerSheetBasis(int boardId, const QList<ASUser> &users)
{
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    for (const ASUser &user : users) {
        AnswerSheetUserCmd cmd;
        cmd.id = user.id;
        cmd.page = user.page;
        bridge->KVSet(SyncKeySpace::AnswerSheetUserKey(user.page), &cmd);
    }
    AnswerSheetBoardCmd board;
    board.boardId = boardId;
    bridge->KVSet(SyncKeySpace::AnswerSheetBoard, &board);
    // The flag goes last, after the keys that describe the sheet.
    bridge->SetRoomAnswerSheetFlag(true);
}

void synchronizeAnswerSheetPageAndAction(int page, ASAction action)
{
    AnswerSheetActionCmd cmd;
    cmd.page = page;
    cmd.action = action;
    ZoneFrameWrapper::GetInstance()->KVSet(SyncKeySpace::AnswerSheetAction, &cmd);
}

} // namespace LS
