/*
 * The dialog ties the room's events to the list: signals from ZoneFrameWrapper update the model
 * and the bar, and input from the bar goes to the model's filter or back to the bridge. InitUsers
 * fills the list through the same OnUserAdd that later joins use, so both follow one path.
 * Rotation has two entries: the teacher's switch writes the shared record and starts, while
 * SetRotateStageInitState takes up a record that exists and starts without writing it.
 */
#include "UserListView.h"

#include "UserListItemModel.h"
#include "UserListTable.h"
#include "UserListToolBar.h"

#include "Base/LocaleText.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/CommonTitleBar.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/RoomUser.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "IZoneFrame.h"

#include <QFrame>
#include <QVBoxLayout>

#include <map>

namespace LS {

namespace {

constexpr int kToastMs = 3000;

} // namespace

UserListView::UserListView(QWidget *parent) : ShadowDlg(parent)
{
    setObjectName(QStringLiteral("UserListView"));
    setFixedSize(632, 430);
    SetDisplayBtns(CloseBtn);

    m_titleBar = new CommonTitleBar(m_contentFrame);
    m_titleBar->SetTitle(text("IDS_USER_LIST"));
    m_toolBar = new UserListToolBar(m_contentFrame);
    m_table = new UserListTable(m_contentFrame);
    // The model belongs to the dialog, and the table only refers to it.
    m_model = new UserListItemModel(this);
    m_table->SetModel(m_model);

    auto *layout = new QVBoxLayout(m_contentFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_table);

    // The bridge raises these on the library's thread; they arrive queued, in order.
    using W = ZoneFrameWrapper;
    W *bridge = W::GetInstance();
    // Queued arguments are copied and delivered later through Qt's metatype system, so a type
    // added to these signals must be known to it.
    connect(bridge, &W::signal_on_remote_user_add, this, &UserListView::OnUserAdd);
    connect(bridge, &W::signal_on_local_user_add, this, &UserListView::OnLocalUserAdded);
    connect(bridge, &W::signal_on_del_user, this, &UserListView::OnUserLeave);
    connect(bridge, &W::signal_on_user_mic_state_change, this, &UserListView::OnUserMicStateChange);
    connect(bridge, &W::signal_on_user_stage_state_change, this,
            &UserListView::OnUserStageStateChange);
    connect(bridge, &W::signal_on_user_chat_state_change, this,
            &UserListView::OnUserChatStateChange);
    connect(bridge, &W::signal_on_user_kick_state_change, this,
            &UserListView::OnUserKickStateChange);
    connect(bridge, &W::signal_on_user_auth_state_change, this,
            &UserListView::OnUserAuthStateChange);
    connect(bridge, &W::signal_on_error, this, &UserListView::OnError);
    connect(m_toolBar, &UserListToolBar::signal_searchTextChanged, this,
            &UserListView::OnSearchTextChanged);
    connect(m_toolBar, &UserListToolBar::signal_startRotateStage, this,
            &UserListView::OnStartRotateStage);
    connect(m_toolBar, &UserListToolBar::signal_stopRotateStage, this,
            &UserListView::OnStopRotateStage);

    // Runs after the connections are made, so a user who joins in between is caught by the signal,
    // by the reading below, or by both.
    InitUsers();
}

// Users already in the room when the list is made; later ones come as signals, and one
// that arrives twice updates its row.
void UserListView::InitUsers()
{
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    Zontra::UserInfo self;
    // If there is no local user yet, the switch stays hidden and the table keeps ignoring the
    // pointer.
    if (bridge->GetLocalUserInfo(self)) {
        OnUserAdd(self);
        m_toolBar->SetIdentity(uint(self.role));
        SetOperationEnabled(IsTeacher(self.role));
    }
    std::map<uint32_t, Zontra::UserInfo> others;
    if (bridge->GetUserMap(others)) {
        // The map runs by rising uid, and the model appends students but prepends staff: students
        // 3 and 7 appear as 3, 7, while staff with those uids appear as 7, 3.
        for (const auto &entry : others)
            OnUserAdd(entry.second);
    }
}

void UserListView::SetOperationEnabled(bool enabled)
{
    m_table->SetOperationEnabled(enabled);
}

void UserListView::Clear()
{
    m_model->Clear();
}

void UserListView::SetRotateStageInitState(bool on, int seconds)
{
    m_toolBar->SetInitRotateStageState(on, seconds);
    // Every client shows the switch state it was given, but only the teacher's goes on to run the
    // rotation, so several clients do not rotate the stage at once.
    if (on && ZoneFrameWrapper::GetInstance()->IsSelfTeacher())
        StartRotateStage(seconds);
}

void UserListView::StartRotateStage(int seconds)
{
    // The users seated in the camera strip keep their places at the front of the rotation.
    QVector<uint> seated;
    // Without a current classroom the list stays empty and the rotation starts with nobody seated.
    if (ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom())
        seated = classroom->GetCurrOnStageUsers();
    ZoneFrameWrapper::GetInstance()->StartRotateStage(seconds, seated);
}

void UserListView::OnCloseClicked()
{
    // Hiding leaves the model and the connections in place, so the list is up to date when it is
    // shown again.
    hide();
}

void UserListView::UpdateStudentCount()
{
    // The count comes from the bridge and not from the rows, which include staff and shrink with
    // the search text.
    m_toolBar->SetStudentCount(ZoneFrameWrapper::GetInstance()->GetStudentCount());
}

void UserListView::OnUserAdd(UserInfo user_info)
{
    // A repeated add of the teacher also comes through here and renews the name on the bar.
    if (IsTeacher(user_info.role))
        m_toolBar->SetTeacherName(QString::fromStdString(user_info.name));
    m_model->OnUserAdd(user_info);
    UpdateStudentCount();
}

void UserListView::OnLocalUserAdded(UserInfo user_info)
{
    OnUserAdd(user_info);
    m_toolBar->SetIdentity(uint(user_info.role));
}

void UserListView::OnUserLeave(UserInfo user_info)
{
    // The placeholder returns on the role in the leave record, whether or not the model still
    // holds a row for that uid.
    if (IsTeacher(user_info.role))
        m_toolBar->SetTeacherName(text("IDS_NOT_ENTERED"));
    m_model->OnUserLeave(user_info);
    UpdateStudentCount();
}

// State changes leave the membership alone, so this slot and its neighbours below do not renew the
// student count.
void UserListView::OnUserMicStateChange(uint uid, bool set)
{
    m_model->OnUserMicStateChange(uid, set);
}

void UserListView::OnUserStageStateChange(uint uid, bool set)
{
    m_model->OnUserStageStateChange(uid, set);
}

void UserListView::OnUserChatStateChange(uint uid, bool set)
{
    m_model->OnUserChatStateChange(uid, set);
}

void UserListView::OnUserKickStateChange(uint uid, bool set)
{
    // This only marks the member; the row goes when the leave signal reaches OnUserLeave.
    m_model->OnUserKickStateChange(uid, set);
}

void UserListView::OnUserAuthStateChange(uint uid, bool set)
{
    m_model->OnUserAuthStateChange(uid, set);
}

void UserListView::OnError(uint code)
{
    ToastWidget::Display(this, ZoneFrameWrapper::GetInstance()->GetErrorCodeDetail(code), kToastMs);
}

void UserListView::OnSearchTextChanged(QString text)
{
    // The parameter hides the text() lookup used elsewhere in this file, so a localised string
    // cannot be fetched by that name here.
    m_model->SetFilter(text);
}

void UserListView::OnStartRotateStage(int seconds)
{
    RotateStageData record;
    record.to_uid = 0;
    record.ver = 1;
    record.is_on = true;
    // The interval comes from the bar's start signal, so the record and the local rotation carry
    // the same number, 12 from the bar's own switch.
    record.time = seconds;
    ZoneFrameWrapper::GetInstance()->KVSet(SyncKeySpace::RotateStage, &record);
    StartRotateStage(seconds);
}

void UserListView::OnStopRotateStage()
{
    // Stopping undoes both halves of OnStartRotateStage: the shared record goes as well as the
    // running rotation, since a record left behind would still say that it is on.
    ZoneFrameWrapper::GetInstance()->KVDelete(SyncKeySpace::RotateStage);
    ZoneFrameWrapper::GetInstance()->StopRotateStage();
}

} // namespace LS
