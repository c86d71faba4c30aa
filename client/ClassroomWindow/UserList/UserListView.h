#pragma once

#include "Common/ShadowDlg.h"
#include "ZontraTypes.h"

namespace LS {

class CommonTitleBar;
class UserListItemModel;
class UserListTable;
class UserListToolBar;

using UserInfo = Zontra::UserInfo;

// The classroom's roster window. It follows the room's users through the real-time
// bridge, lets the teacher and staff change their stage, board, microphone and chat states
// or remove them, and carries the rotating stage's switch. Closing it only hides it.
class UserListView : public ShadowDlg
{
    Q_OBJECT

public:
    explicit UserListView(QWidget *parent = nullptr);

    void SetOperationEnabled(bool enabled);
    void Clear();
    void SetRotateStageInitState(bool on, int seconds);
    void StartRotateStage(int seconds);

protected:
    void OnCloseClicked() override;

private slots:
    void OnUserAdd(UserInfo user_info);
    void OnLocalUserAdded(UserInfo user_info);
    void OnUserLeave(UserInfo user_info);
    void OnUserMicStateChange(uint uid, bool set);
    void OnUserStageStateChange(uint uid, bool set);
    void OnUserChatStateChange(uint uid, bool set);
    void OnUserKickStateChange(uint uid, bool set);
    void OnUserAuthStateChange(uint uid, bool set);
    void OnError(uint code);
    void OnSearchTextChanged(QString text);
    void OnStartRotateStage(int seconds);
    void OnStopRotateStage();

private:
    void InitUsers();
    void UpdateStudentCount();

    CommonTitleBar *m_titleBar = nullptr;
    UserListToolBar *m_toolBar = nullptr;
    UserListTable *m_table = nullptr;
    UserListItemModel *m_model = nullptr;
};

} // namespace LS
