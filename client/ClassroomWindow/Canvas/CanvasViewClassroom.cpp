// The classroom widgets that the canvas hosts: notices of users entering and leaving,
// the chat and its unread counter, the hand-up list, the rotating stage, the score object,
// the praise ranking, screenshots, the answer sheet, the answer card and the group contest.

#include "CanvasView.h"

#include "Base/LocaleText.h"
#include "Base/log/LogExcerpt.h"
#include "ClassroomWindow/Board/BoardEventHandler.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Camera/Praise/PraiseRankingWidget.h"
#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"
#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetView.h"
#include "ClassroomWindow/Canvas/Gadgets/PKMainWidget.h"
#include "ClassroomWindow/Canvas/Gadgets/PKResultWidget.h"
#include "ClassroomWindow/Canvas/Gadgets/PKStudentObject.h"
#include "ClassroomWindow/Canvas/Gadgets/PKTeacherObject.h"
#include "ClassroomWindow/Canvas/HandupView/HandupView.h"
#include "ClassroomWindow/ChatIcon.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerCardAdmin.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerCardStudent.h"
#include "ClassroomWindow/MainBottombarView.h"
#include "ClassroomWindow/MainTabbarView.h"
#include "ClassroomWindow/MainToolbarView.h"
#include "ClassroomWindow/PublicChatView.h"
#include "ClassroomWindow/Score/ScoreStudentObject.h"
#include "ClassroomWindow/Score/ScoreTeacherObject.h"
#include "ClassroomWindow/ScreenShare/ScreenShareSelectWnd.h"
#include "ClassroomWindow/Screenshot/OEScreenshot.h"
#include "ClassroomWindow/UserList/CarouselTimeWidget.h"
#include "ClassroomWindow/UserList/UserListView.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/BoardSyncEvent.h"
#include "Common/Sync/ForeignText.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/RoomUser.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Gadget/GadgetRecords.h"
#include "Http/Statistic/Statistic.h"
#include "IZoneFrame.h"
#include "MainWindow/FileSystem/Upload/ClassRoomUploadWidget.h"
#include "UserConfig.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace LS {

namespace {

constexpr int kToastMs = 3000;
constexpr int kGiftToastMs = 4000;
// Shared limit for four things: the enter and leave notices, the answer sheet, the group contest
// and the page numbers of student records. Changing it moves all of them together.
constexpr int kMaxStudents = 30;
// One bit of the room mode word. A mode of 0x401 has it set and 0x001 does not, whatever the other
// bits say.
constexpr ushort kRoomAnswerSheetRunning = 0x400;
// Compared with the picture after it has been scaled down by the screen's pixel ratio, not with
// the raw grab.
constexpr int kMinScreenShotSide = 15;
constexpr int kScreenShotDelayMs = 300;
constexpr int kPKButtonSide = 44;
constexpr int kPKButtonGap = 3;
constexpr int kPKButtonTop = 10;
constexpr quint32 kStatisticScreenShot = 10022;

// Succeeds only when there is a frame and it answers 0. The callers give up on false, because user
// then holds nothing they can rely on.
bool localUser(Zontra::IZoneFrame *frame, Zontra::UserInfo &user)
{
    return frame && frame->get_local_user(user) == 0;
}

quint32 localUid()
{
    const UserConfig *config = UserConfig::Get();
    return config ? config->GetUid() : 0;
}

// Asks isHidden rather than isVisible, so a control that has been shown still counts while the
// window around it is hidden. The layout arithmetic below therefore gives the same result before
// and after the window appears.
bool shown(const QWidget *control)
{
    return control && !control->isHidden();
}

bool isTeacher()
{
    return ZoneFrameWrapper::GetInstance()->IsSelfTeacher();
}

// Members may come and go at any rate: one notice, made on first use, shows the latest of
// them. It is emptied for the next text, whose room is measured on the empty notice.
ToastWidget *emptiedInOutToast(QWidget *canvas, QPointer<ToastWidget> &toast)
{
    // The QPointer turns null when the notice is destroyed, so a closed notice leads to a new one
    // here and not to a dangling pointer.
    if (!toast)
        toast = new ToastWidget(canvas, QString(), kToastMs, false);
    else
        toast->SetText(QString());
    return toast;
}

// The notice stays for its whole time from its latest text on.
void showInOutToast(QWidget *canvas, ToastWidget *toast)
{
    // Centring uses the notice's present width, so the text has to be set before this is called.
    toast->move((canvas->width() - toast->width()) / 2, 10);
    toast->Restart();
}

} // namespace

// Users entering and leaving.

void CanvasView::OnAddRemoteUser(const UserInfo &user)
{
    // The notices stop once the room has more than kMaxStudents students; at exactly 30 they still
    // appear.
    if (m_classMode != ClassModeLive ||
        ZoneFrameWrapper::GetInstance()->GetStudentCount() > kMaxStudents)
        return;
    ShowUserInOutMsg(text("IDS_USER_ENTER_ROOM"), QString::fromStdString(user.name));
}

void CanvasView::OnRemoveRemoteUser(const UserInfo &user)
{
    if (m_classMode != ClassModeLive ||
        ZoneFrameWrapper::GetInstance()->GetStudentCount() > kMaxStudents)
        return;
    ShowUserInOutMsg(text("IDS_USER_LEAVE_ROOM"), QString::fromStdString(user.name));
}

// Shows a finished message as it is. The overload with a sentence and a name is the one that
// shortens the name to fit the canvas.
void CanvasView::ShowUserInOutMsg(const QString &message)
{
    // Users of the room's first moments are not news.
    if (!m_initSyncDone)
        return;
    ToastWidget *toast = emptiedInOutToast(this, m_inOutToast);
    toast->SetText(message);
    showInOutToast(this, toast);
}

void CanvasView::ShowUserInOutMsg(const QString &sentence, const QString &name)
{
    if (!m_initSyncDone)
        return;
    ToastWidget *toast = emptiedInOutToast(this, m_inOutToast);
    const QFontMetrics metrics = toast->TextMetrics();
    // What is left for the name once the empty notice and the sentence without a name are taken
    // off. With a canvas of 800, an empty notice of 40 and a sentence of 200, the name gets 560
    // pixels. In a narrow canvas the result can be negative, hence the clamp to 0 in the next
    // step.
    const int room = width() - toast->width() - metrics.horizontalAdvance(sentence.arg(QString()));
    const QString shown = metrics.elidedText(name, Qt::ElideRight, qMax(0, room));
    // Set apart, a right-to-left name leaves the words after it as they are.
    toast->SetText(sentence.arg(ForeignText::isolated(shown)));
    showInOutToast(this, toast);
}

// Hand-up list.

void CanvasView::OnUserMicStateChange(uint uid, bool set)
{
    // Changes that come in while the list is hidden are not passed on. The list is used without a
    // null check here and in the two handlers below, so it must exist before room events arrive.
    if (m_handupView->isVisible())
        m_handupView->OnUserMicStateChange(uid, set);
}

void CanvasView::OnUserStageStateChange(uint uid, bool set)
{
    if (m_handupView->isVisible())
        m_handupView->OnUserStageStateChange(uid, set);
}

// Acts for the teacher alone. A uid the wrapper can't resolve to a user is ignored, and the user
// is handed to the list before a hidden list is shown.
void CanvasView::OnUserHandup(uint uid)
{
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    if (!bridge->IsSelfTeacher())
        return;
    Zontra::UserInfo user;
    if (!bridge->GetUserInfo(uid, user))
        return;
    m_handupView->onUserHandup(user);
    if (m_handupView->isHidden())
        m_handupView->show();
}

// Chat.

void CanvasView::OnUserChatStateChange(uint uid, bool set)
{
    // The flag says that chatting is allowed while the view wants to know whether it is
    // prohibited, so it is inverted. Changes for other users do not touch the local chat view.
    Zontra::UserInfo self;
    if (m_chatView && localUser(m_zoneFrame, self) && self.uid == uid)
        m_chatView->setProhibit(!set);
}

// Parses the text into a command, lets only chat events through, counts the message as unread if
// the chat is out of sight, then adds it to the chat view.
void CanvasView::OnChatMessage(uint sender_id, uint reciver_id, uchar pri, const QByteArray &txt)
{
    Q_UNUSED(reciver_id)
    Q_UNUSED(pri)
    const std::shared_ptr<BaseCmd> cmd = ConvertJsonToSyncCmd(txt);
    if (!cmd) {
        qCritical().noquote() << "parse chat json msg failed:" << LogExcerpt::of(txt);
        return;
    }
    // Both the type tag and the actual class must match. The plain pointer stays valid because cmd
    // owns the object until the method returns.
    const auto *chat =
        cmd->type == ChatEvent::kType ? dynamic_cast<ChatEvent *>(cmd.get()) : nullptr;
    if (!chat)
        return;
    if (m_chatView) {
        // One counter at most goes up: the bottom bar's if there is a bottom bar, otherwise the
        // chat icon's. With the chat view visible the first test fails and so does the second, so
        // nothing is counted.
        if (m_bottombar && !m_chatView->isVisible())
            m_bottombar->increaseChatCount();
        else if (m_chatIcon && !m_chatView->isVisible())
            m_chatIcon->increaseCount();
        // The author is whom the library names: the uid inside the text is anyone's to write.
        m_chatView->insertMessage(int(sender_id), chat->Msg());
    }
    // Stands outside the chat view block, so the screen share window hears of the message even
    // when there is no chat view.
    if (m_screenShareSelectWnd)
        m_screenShareSelectWnd->OnChatMessage();
}

// Rotating stage.

void CanvasView::HandleInitRotateStageData(const std::shared_ptr<BaseCmd> &cmd)
{
    // The record found on joining passes the same checks as one that arrives later.
    HandleRotateStageData(cmd);
}

void CanvasView::HandleRotateStageData(const std::shared_ptr<BaseCmd> &cmd)
{
    // The cast of a null or foreign command gives null, so both leave through the same return as
    // an interval out of range. The two limits themselves are accepted.
    const auto *stage = dynamic_cast<const RotateStageData *>(cmd.get());
    // Any member can write the record; only the editor's intervals start a rotation.
    if (!stage || stage->time < CarouselTimeWidget::kMinSeconds ||
        stage->time > CarouselTimeWidget::kMaxSeconds)
        return;
    // The user list and the wrapper are given the same flag in one go, so that they agree on
    // whether the stage rotates.
    m_userListView->SetRotateStageInitState(stage->is_on, stage->time);
    ZoneFrameWrapper::GetInstance()->SetRotateStageState(stage->is_on);
}

// Score object.

void CanvasView::createScoreObject()
{
    if (m_courseInfo.can_give_score == 0) {
        qInfo() << "can't create score object:" << m_courseInfo.can_give_score;
        return;
    }
    // The object is made once; further calls keep the first one.
    if (m_scoreObject)
        return;
    Zontra::UserInfo self;
    if (!localUser(m_zoneFrame, self))
        return;
    // A local user who is neither student nor teacher gets no score object, so m_scoreObject can
    // stay null after this call and its users have to check.
    if (IsStudent(self.role)) {
        auto *student = new ScoreStudentObject(this);
        connect(student, &ScoreStudentObject::showNotChooseGiftToast, this, [this] {
            ToastWidget::Display(this, text("IDS_STUDENT_NOT_CHOOSE_GIFT"), kGiftToastMs);
        });
        m_scoreObject = student;
    } else if (IsTeacher(self.role)) {
        m_scoreObject = new ScoreTeacherObject(this);
    }
}

ScoreBaseObject *CanvasView::GetScoreObject() const
{
    return m_scoreObject;
}

// Praise ranking.

quint32 CanvasView::getRealPraiseRankingSyncKey()
{
    return SyncKeySpace::PraiseRanking;
}

// The way in for a local request, which also writes the room's record if the user is the teacher.
// A record that arrives goes through HandlePraiseRankingState instead.
void CanvasView::showPraiseRankingWidget()
{
    showPraiseRanking(true);
}

void CanvasView::HandlePraiseRankingState()
{
    // The record is the teacher's own write coming back (or the room's snapshot): writing
    // it again would come back once more, without end.
    showPraiseRanking(false);
}

void CanvasView::showPraiseRanking(bool writeRecord)
{
    if (m_classMode != ClassModeLive)
        return;
    // The signal is connected together with the creation. Connecting on each show would make one
    // close run the handler several times.
    if (!m_praiseRanking) {
        m_praiseRanking = new PraiseRankingWidget(this);
        connect(m_praiseRanking.data(), &PraiseRankingWidget::closed, this,
                &CanvasView::onPraiseRankingWidgetClosed);
    }
    m_praiseRanking->show();
    if (writeRecord && isTeacher()) {
        PraiseRankingData record;
        ZoneFrameWrapper::GetInstance()->KVSet(getRealPraiseRankingSyncKey(), &record);
    }
}

PraiseRankingWidget *CanvasView::GetPraiseRankingWidget() const
{
    return m_praiseRanking;
}

// The presence of the record is what tells the room that the ranking is open: it is written on
// opening and deleted here. Others who close their own ranking leave the record alone.
void CanvasView::onPraiseRankingWidgetClosed()
{
    if (isTeacher())
        ZoneFrameWrapper::GetInstance()->KVDelete(getRealPraiseRankingSyncKey());
}

// Screenshots.

void CanvasView::StartScreenShot(bool keepWindow)
{
    // Turned down before anything is hidden or counted, so a refused request leaves no trace but
    // the notice.
    if (m_fullScreen) {
        ToastWidget::Display(this, text("IDS_FULL_SCREEN_MODE_SCREEN_SHOT_TIP"), kToastMs);
        return;
    }
    // Hides the classroom so that it is not in the picture. The tool's close signal, connected
    // below, shows the window again.
    if (!keepWindow) {
        if (ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom())
            classroom->hide();
    }
    // The hidden window needs a moment to leave the screen before the screen is grabbed.
    QTimer::singleShot(kScreenShotDelayMs, this, [this] {
        auto *tool = new OEScreenshot(nullptr);
        connect(tool, &OEScreenshot::gotScreenshot, this, &CanvasView::OnScreenShotTaken);
        // Connected whatever keepWindow was; showing a window that is already visible changes
        // nothing.
        connect(tool, &OEScreenshot::signalClose, this, [this] { window()->show(); });
        tool->show();
    });
    // Sent as soon as the request is accepted, while the timer is still running, so a screenshot
    // that is cancelled or fails later is counted as well.
    Statistic::EventData event;
    event.EventID = kStatisticScreenShot;
    event.UID = localUid();
    event.Param1 = keepWindow ? QStringLiteral("1") : QStringLiteral("0");
    Statistic::GetInstance()->PostEvent(event);
}

// Scales the picture, saves it to the temporary folder, offers it to the answer sheet and then to
// the current courseware, and finally queues the file for upload.
void CanvasView::OnScreenShotTaken(const QPixmap &picture)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // The ratio is cut to a whole number and never falls below 1, which also rules out a division
    // by zero. At 2 a grab of 400 by 300 becomes 200 by 150; at 1.5 the ratio is 1 and the size
    // stays.
    const int ratio = qMax(1, screen ? int(screen->devicePixelRatio()) : 1);
    const QPixmap scaled = picture.scaled(qRound(double(picture.width()) / ratio),
                                          qRound(double(picture.height()) / ratio),
                                          Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // At a ratio of 2, a grab 28 pixels wide shrinks to 14 and is refused, while 30 pixels give 15
    // and pass.
    if (scaled.width() < kMinScreenShotSide || scaled.height() < kMinScreenShotSide) {
        ToastWidget::Display(this, text("IDS_SCREEN_SHOT_TOO_SMALL"), kToastMs);
        return;
    }
    const UserConfig *config = UserConfig::Get();
    if (!config) {
        qWarning() << "screenshot dropped: no user folder";
        return;
    }
    const QString fileName =
        text("IDS_SCREEN_SHOT") +
        QDateTime::currentDateTime().toString(QStringLiteral("-yyyy-MM-dd-HH-mm-ss")) +
        QStringLiteral(".png");
    const QString path = config->GetTempDataSaveDir() + QDir::separator() + fileName;
    // QSaveFile writes to a temporary file and puts it under its real name on commit, so a failure
    // on the way leaves no half-written picture at this path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !scaled.save(&file, "PNG") || !file.commit()) {
        qWarning() << "screenshot not saved:" << path << file.errorString();
        return;
    }

    // An id of -1 means that nothing has taken the picture yet.
    int pictureId = -1;
    int boardId = -1;
    if (m_answerSheetView) {
        pictureId = m_answerSheetView->addPicture(path);
        boardId = m_answerSheetView->getBoardId();
    }
    // Reached both without an answer sheet and when the sheet did not take the picture. The
    // courseware of the current tab is tried next; a tab with no entry in the map gives null and
    // the picture stays unplaced.
    if (pictureId == -1) {
        if (m_toolbar)
            m_toolbar->clickBoardButton(1);
        CoursewareBaseWidget *current =
            m_tabbar ? m_cwMap.value(quint16(m_tabbar->getCurrentTab())) : nullptr;
        if (current) {
            pictureId = current->AddLocalPicture(path);
            boardId = m_tabbar->getCurrentTab();
        }
    }
    // Filed under the bare name, without the folder, before the upload is queued. An entry is made
    // even if the picture found no place, and its picture id is then -1.
    m_pendingPictures.insert(fileName, {pictureId, boardId});
    m_uploadWidget->addFilesForScreenShot(
        QLatin1Char('/') + text("IDS_SCREEN_SHOT") + QLatin1Char('/'), {path});
}

// Answer sheet.

void CanvasView::openAnswerSheet()
{
    // A sheet opened here is not marked as coming from the room, so the end of the room's
    // answer-sheet state does not close it in onRoomModeChanged.
    if (m_answerSheetView)
        return;
    // The sheet takes 1 to 30 students. Both limits are checked before the view is made, so a
    // refusal has nothing to undo.
    const QList<ASUser> students = getStudentList();
    if (students.isEmpty()) {
        ToastWidget::Display(this, text("IDS_ANSWER_SHEET_LOWER_BOUND"), kToastMs);
        return;
    }
    if (students.size() > kMaxStudents) {
        ToastWidget::Display(this, text("IDS_ANSWER_SHEET_UPPER_BOUND"), kToastMs);
        return;
    }
    // Audio, video and H5 courseware rule a sheet out; with no current courseware this check is
    // passed over.
    if (m_currentCW) {
        const CoursewareType kind = m_currentCW->GetType();
        if (kind == CW_AUDIO || kind == CW_VIDEO || kind == CW_H5) {
            ToastWidget::Display(this, text("IDS_CURRENT_CW_CANNOT_USE_ANSWER_SHEET"), kToastMs);
            return;
        }
    }
    AnswerSheetView *sheet = createAnswerSheetView();
    if (!sheet)
        return;
    sheet->setUserList(students);
    sheet->show();
    sheet->resize(size());
}

// Gives back the present sheet or makes a new one, and null if the local user is unknown. The
// identity is settled at creation from m_asUsers, so the room's student records must be in before
// this call: a student missing there becomes ASNeither.
AnswerSheetView *CanvasView::createAnswerSheetView()
{
    if (m_answerSheetView)
        return m_answerSheetView;
    Zontra::UserInfo self;
    if (!localUser(m_zoneFrame, self))
        return nullptr;
    auto *sheet = new AnswerSheetView(m_cwContainer);
    ASIdentity identity = ASNeither;
    if (IsTeacher(self.role)) {
        identity = ASTeacher;
    } else if (IsStudent(self.role)) {
        const bool onSheet =
            std::any_of(m_asUsers.cbegin(), m_asUsers.cend(),
                        [&self](const ASUser &user) { return quint32(user.id) == self.uid; });
        identity = onSheet ? ASStudent : ASNeither;
    }
    sheet->setIdentity(identity);
    m_answerSheetView = sheet;
    // All state tied to the sheet is dropped when it is destroyed, however that comes about, so
    // students, board or a waiting action can't leak into the next sheet.
    connect(sheet, &QObject::destroyed, this, [this] {
        m_answerSheetView = nullptr;
        m_asUsers.clear();
        m_asRoomBoard = -1;
        m_asRoomAction.reset();
        m_asFromRoom = false;
        // Must follow the clearing of m_answerSheetView, since this call decides by that pointer
        // whether the tab bar may come back.
        updateForAnswerSheet();
    });
    connect(sheet, &AnswerSheetView::actionChanged, this, [this, sheet] {
        updateForAnswerSheet();
        if (sheet->getIdentity() == ASStudent && sheet->isChecking())
            ToastWidget::Display(this, text("IDS_ANSWER_SHEET_FINISH"), kToastMs);
    });
    updateForAnswerSheet();
    return sheet;
}

AnswerSheetView *CanvasView::GetAnswerSheetView() const
{
    return m_answerSheetView;
}

namespace {

// Anybody can write a student record for any page: only the pages a sheet can have count.
bool sheetPageInBounds(const AnswerSheetUserCmd &user)
{
    // Pages count from 0, so 0 to 29 pass and 30 is dropped.
    if (user.page >= 0 && user.page < kMaxStudents)
        return true;
    qWarning() << "answer-sheet student record for page" << user.page << "dropped";
    return false;
}

} // namespace

// Takes the sheet's three kinds of record one at a time: students are collected, the board record
// opens the sheet, and the action sets its page and state. An action that comes before the sheet
// waits in m_asRoomAction.
void CanvasView::handleAnswerSheetCommand(const std::shared_ptr<BaseCmd> &cmd)
{
    if (!cmd)
        return;
    if (const auto *user = dynamic_cast<const AnswerSheetUserCmd *>(cmd.get())) {
        if (!sheetPageInBounds(*user))
            return;
        Zontra::UserInfo info;
        const QString name = ZoneFrameWrapper::GetInstance()->GetUserInfo(uint(user->id), info)
                                 ? QString::fromStdString(info.name)
                                 : QString();
        // Keyed by page, so a later record for the same page replaces the student who was there.
        m_asUsers.insert(user->page, {user->id, user->page, name});
    } else if (const auto *board = dynamic_cast<const AnswerSheetBoardCmd *>(cmd.get())) {
        // Remembered before the check below, because onRoomModeChanged opens the sheet from this
        // id if the room's state arrives after the record.
        m_asRoomBoard = board->boardId;
        // Any member can write the sheet's records; a sheet runs only when the room says so.
        if (!m_answerSheetView && !m_roomSheetRunning) {
            qInfo() << "answer sheet of board" << board->boardId
                    << "waits for the room's answer-sheet state";
            return;
        }
        showRoomAnswerSheet();
    } else if (dynamic_cast<const AnswerSheetActionCmd *>(cmd.get())) {
        if (!m_answerSheetView) {
            // One action is kept, the latest; an earlier one that is still waiting is replaced.
            m_asRoomAction = cmd;
            return;
        }
        const auto *action = static_cast<const AnswerSheetActionCmd *>(cmd.get());
        m_answerSheetView->setPageAndAction(action->page, ASAction(action->action));
    }
}

// The sheet the room's records describe, over the canvas with the room's students and board.
AnswerSheetView *CanvasView::openRoomAnswerSheet(int board)
{
    // Has to be read before the creation, which sets m_answerSheetView and would make the answer
    // always false.
    const bool fromRoom = !m_answerSheetView;
    AnswerSheetView *sheet = createAnswerSheetView();
    if (!sheet)
        return nullptr;
    // Once set, the mark survives later board records, which find the sheet already there. A sheet
    // opened by openAnswerSheet stays unmarked for the same reason.
    m_asFromRoom = m_asFromRoom || fromRoom;
    sheet->show();
    sheet->resize(size());
    sheet->setUserList(m_asUsers.values());
    sheet->setBoardId(board);
    return sheet;
}

void CanvasView::showRoomAnswerSheet()
{
    if (!openRoomAnswerSheet(m_asRoomBoard))
        return;
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    // A user other than the teacher who holds no valid base for object ids asks for a block of
    // them when the sheet opens.
    if (!bridge->IsSelfTeacher() && !BoardGlobalData::getInstance()->isObjectIdBaseLimitValid())
        bridge->RequestBoardObjectIdBlock();
    // The move empties the member, so the waiting action is applied once. Example: an action
    // arrives first and is stored, the board record then opens the sheet, and the handler called
    // here finds the sheet and sets the page.
    if (const std::shared_ptr<BaseCmd> action = std::move(m_asRoomAction))
        handleAnswerSheetCommand(action);
}

void CanvasView::onRoomModeChanged(ushort roomMode)
{
    const bool running = roomMode & kRoomAnswerSheetRunning;
    const bool was = m_roomSheetRunning;
    m_roomSheetRunning = running;
    // Acts on the change of the bit, not on its value, so repeated modes do nothing. A board id of
    // -1 means no board record has come; 0 is a valid board.
    if (running && !was && !m_answerSheetView && m_asRoomBoard >= 0) {
        showRoomAnswerSheet();
    } else if (!running && was && m_answerSheetView && m_asFromRoom) {
        // The sheet has ended for the room, whatever its records still say.
        m_answerSheetView->deleteLater();
    }
}

// Handles the records found on joining, all at once. A sheet needs both a board and an action
// record: without a board the existing id is set to -1, and with a board alone its id is noted and
// nothing opens.
void CanvasView::handleAnswerSheetInitCommand(const QVector<std::shared_ptr<BaseCmd>> &users,
                                              const std::shared_ptr<BaseCmd> &board,
                                              const std::shared_ptr<BaseCmd> &action)
{
    const auto *boardCmd = dynamic_cast<const AnswerSheetBoardCmd *>(board.get());
    if (!boardCmd) {
        AnswerSheetView::setExistingBoardId(-1);
        return;
    }
    AnswerSheetView::setExistingBoardId(boardCmd->boardId);
    const auto *actionCmd = dynamic_cast<const AnswerSheetActionCmd *>(action.get());
    if (!actionCmd)
        return;
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    // The students go in before the sheet is opened below, since its creation looks the local user
    // up among them.
    for (const std::shared_ptr<BaseCmd> &cmd : users) {
        const auto *user = dynamic_cast<const AnswerSheetUserCmd *>(cmd.get());
        if (!user || !sheetPageInBounds(*user))
            continue;
        Zontra::UserInfo info;
        const QString name = bridge->GetUserInfo(uint(user->id), info)
                                 ? QString::fromStdString(info.name)
                                 : QStringLiteral("?");
        m_asUsers.insert(user->page, {user->id, user->page, name});
    }
    m_asRoomBoard = boardCmd->boardId;
    // Objects kept back for the sheet's board go with the snapshot either way.
    const QVector<std::shared_ptr<BaseCmd>> objects = m_asBoardCmds.value(boardCmd->boardId);
    // The objects of the sheet's board were copied out just above, so emptying the map does not
    // touch them.
    m_asBoardCmds.clear();
    if (!m_answerSheetView && !m_roomSheetRunning) {
        qInfo() << "answer sheet of board" << boardCmd->boardId
                << "waits for the room's answer-sheet state";
        // Kept for showRoomAnswerSheet, which applies it once the room's mode says that the sheet
        // runs.
        m_asRoomAction = action;
        return;
    }
    AnswerSheetView *sheet = openRoomAnswerSheet(boardCmd->boardId);
    if (!sheet)
        return;
    sheet->setPageAndAction(actionCmd->page, ASAction(actionCmd->action));
    // Any member can write an object for any board: only the sheet's own board counts.
    for (const std::shared_ptr<BaseCmd> &cmd : objects)
        sheet->handleBoardSyncEvent(BoardSyncUpdate, 0,
                                    dynamic_cast<const BoardSyncEvent *>(cmd.get()));
}

void CanvasView::updateForAnswerSheet()
{
    if (m_answerSheetView && m_toolbar) {
        // A student has the toolbar only while peeking, and a teacher keeps it but sees it faded
        // while peeking. With any other identity it is left as it is.
        if (m_answerSheetView->getIdentity() == ASStudent) {
            const bool peeking = m_answerSheetView->isPeeking();
            m_toolbar->setVisible(peeking);
            if (peeking)
                m_toolbar->setOperationMode(2);
            else
                m_toolbar->reset();
        } else if (m_answerSheetView->getIdentity() == ASTeacher) {
            m_toolbar->setFaded(m_answerSheetView->isPeeking());
        }
    }
    if (!m_tabbar)
        return;
    // The tab bar is hidden as long as there is a sheet, for all identities. Without one it is
    // shown to the teacher and to a user who is authorized at this moment.
    if (m_answerSheetView) {
        m_tabbar->hide();
        return;
    }
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    m_tabbar->setVisible(bridge->IsSelfTeacher() || bridge->IsSelfAuthorized());
}

void CanvasView::onAnswerSheetAuthorizationError()
{
    ToastWidget::Display(this, text("IDS_ANSWER_SHEET_AUTHORIZATION_ERROR"), kToastMs);
}

// Answer card.

void CanvasView::initAnswerCard(const AnswerCardGadgetStatus &status)
{
    // One card at a time: while there is one, a new status does not replace it. A role that
    // matches none of the three branches below gets no card.
    if (m_answerCard)
        return;
    Zontra::UserInfo self;
    if (!localUser(m_zoneFrame, self) || !UserConfig::Get())
        return;
    AnswerCard *card = nullptr;
    if (IsStudent(self.role))
        card = new AnswerCardStudent(this);
    else if (IsStaff(self.role))
        card = new AnswerCardAdmin(this);
    else if (IsTeacher(self.role))
        card = new AnswerCardTeacher(this);
    if (!card)
        return;
    // Stored before initStatus, so GetAnswerCard already returns the card while it is being set
    // up.
    m_answerCard = card;
    card->initStatus(status, this);
}

AnswerCard *CanvasView::GetAnswerCard() const
{
    return m_answerCard;
}

void CanvasView::OnSyncAnswerCard(const AnswerCardSyncCmd &cmd)
{
    if (m_answerCard)
        m_answerCard->processSync(cmd);
}

// Group contest.

void CanvasView::createPKButton()
{
    if (m_pkButton)
        return;
    // The button is a child of the frame around the canvas, or of the canvas if it has no parent.
    // Its position is therefore reckoned in the coordinates of that host.
    QWidget *host = parentWidget() ? parentWidget() : this;
    auto *button = new QPushButton(host);
    button->setFixedSize(kPKButtonSide, kPKButtonSide);
    button->setObjectName(QStringLiteral("BottomPKButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(text("IDS_START_UP_PK"));
    connect(button, &QPushButton::clicked, this, &CanvasView::onPKButtonClicked);
    m_pkButton = button;
    m_pkButton->installEventFilter(this);
    moveAndShowPKButton();
}

void CanvasView::moveAndShowPKButton()
{
    placePKButton();
    if (m_pkButton && m_pkButton->parentWidget())
        m_pkButton->show();
}

void CanvasView::placePKButton()
{
    if (!m_pkButton || !m_pkButton->parentWidget())
        return;
    // Counted from the host's right edge. In a host 1000 wide the 44 pixel button with its gap of
    // 3 stands at x = 953; if it must stand beside a toolbar of 60, at 893.
    m_pkButton->move(m_pkButton->parentWidget()->width() - besideToolbar() - m_pkButton->width() -
                         kPKButtonGap,
                     kPKButtonTop);
}

// The toolbar stands at the frame's right edge, centred. The contest button above it and the
// bottom bar below it share its column while the frame is tall enough for all three; in a
// shorter frame they stand left of the toolbar instead, so nothing covers the toolbar.
int CanvasView::besideToolbar() const
{
    if (!shown(m_toolbar) || !m_toolbar->parentWidget())
        return 0;
    // Example with a toolbar 400 high, the button reaching down to 54 and a bottom bar of 80. In a
    // frame of 600 the toolbar spans 100 to 500, clear of 54 and 520, so the result is 0. In a
    // frame of 480 it starts at 40, above 54, and the result is the toolbar's width.
    const int frameHeight = m_toolbar->parentWidget()->height();
    const int top = (frameHeight - m_toolbar->height()) / 2;
    const int above = shown(m_pkButton) ? kPKButtonTop + m_pkButton->height() : 0;
    const int below = shown(m_bottombar) ? m_bottombar->height() : 0;
    if (top >= above && top + m_toolbar->height() <= frameHeight - below)
        return 0;
    return m_toolbar->width();
}

// The width taken at the right edge. With a toolbar of 60, a button of 47 including its gap and a
// bar of 50, a shared column needs 60, and side by side they need 60 + 50 = 110.
int CanvasView::sideControlsWidth() const
{
    const int toolbar = shown(m_toolbar) ? m_toolbar->width() : 0;
    const int pkButton = shown(m_pkButton) ? m_pkButton->width() + kPKButtonGap : 0;
    const int bottombar = shown(m_bottombar) ? m_bottombar->width() : 0;
    const int beside = qMax(pkButton, bottombar);
    return besideToolbar() > 0 ? toolbar + beside : qMax(toolbar, beside);
}

QPushButton *CanvasView::GetPKButton() const
{
    return m_pkButton;
}

void CanvasView::setPKButtonState(bool running)
{
    if (!m_pkButton)
        return;
    m_pkButton->setObjectName(running ? QStringLiteral("BottomPKButtonClose")
                                      : QStringLiteral("BottomPKButton"));
    m_pkButton->setToolTip(text(running ? "IDS_CLOSE_PK" : "IDS_START_UP_PK"));
    // A style sheet rule that matches by object name is not applied anew when the name changes;
    // taking the style off and putting it on again makes the new name count.
    m_pkButton->style()->unpolish(m_pkButton);
    m_pkButton->style()->polish(m_pkButton);
    m_pkButton->update();
}

void CanvasView::onPKButtonClicked()
{
    // An object that is still available is taken as a contest to close; no object, or one that is
    // used up, leads to StartupPK, which explains a refusal to the teacher.
    if (m_pkObject && m_pkObject->isPKAvailable())
        ClosePK();
    else
        StartupPK();
}

void CanvasView::StartupPK()
{
    if (!isTeacher())
        return;
    // A contest takes 2 to 30 students.
    const int students = getStudentList().size();
    if (students <= 1) {
        ToastWidget::Display(this, text("IDS_PK_LOWER_BOUND"), kToastMs);
        return;
    }
    if (students > kMaxStudents) {
        ToastWidget::Display(this, text("IDS_PK_UPPER_BOUND"), kToastMs);
        return;
    }
    // An object that is no longer available stays behind after a finished contest, and its
    // presence is what blocks a second one. endPK deletes the object if it is still available
    // after closing, and then a new start is possible.
    if (m_pkObject && !m_pkObject->isPKAvailable()) {
        ToastWidget::Display(this, text("IDS_ONCE_PK_IN_CLASS"), kToastMs);
        return;
    }
    if (!m_pkObject)
        createPKObject();
    m_pkObject->startupPK();
    setPKButtonState(true);
}

void CanvasView::createPKObject()
{
    if (isTeacher())
        m_pkObject = new PKTeacherObject(this);
    else
        m_pkObject = new PKStudentObject(this);
    // Searched for after the object is made, as a descendant of the canvas. Without a panel there
    // is nothing to stack, and the object is kept all the same.
    auto *panel = findChild<PKMainWidget *>();
    if (!panel)
        return;
    connect(panel, &PKMainWidget::clicked, this, &CanvasView::setTabbarUnderPKWidget);
    connect(panel, &PKMainWidget::signalOnToggleOut, this, &CanvasView::setTabbarUnderPKWidget);
    connect(panel, &PKMainWidget::signalOnToggleIn, this, &CanvasView::setPKWidgetUnderTabbar);
    setTabbarUnderPKWidget();
}

PKObject *CanvasView::GetPKObject() const
{
    return m_pkObject;
}

// Clicking the panel or toggling it out brings it above the tab bar, and toggling it in puts it
// below again. Qt's stackUnder works between siblings, so both need the same parent.
void CanvasView::setTabbarUnderPKWidget()
{
    if (!m_tabbar || !m_pkObject || !m_pkObject->isPKAvailable())
        return;
    if (auto *panel = findChild<PKMainWidget *>())
        m_tabbar->stackUnder(panel);
}

void CanvasView::setPKWidgetUnderTabbar()
{
    if (!m_tabbar || !m_pkObject || !m_pkObject->isPKAvailable())
        return;
    if (auto *panel = findChild<PKMainWidget *>())
        panel->stackUnder(m_tabbar);
}

void CanvasView::ClosePK()
{
    endPK(&PKObject::closePK);
}

void CanvasView::ClosePKFromRoom()
{
    endPK(&PKObject::closePKFromRoom);
}

// Common end for a local close and one that comes from the room; the two differ in the PKObject
// method that is passed in and called first.
void CanvasView::endPK(void (PKObject::*close)())
{
    if (m_pkObject) {
        (m_pkObject->*close)();
        if (m_pkObject->isPKAvailable()) {
            delete m_pkObject;
            m_pkObject = nullptr;
        }
    }
    // While a result is on display the contest button is hidden, and the result's timeout brings
    // it back. The unique connection keeps a second close for the same result from making the
    // timeout handler run twice.
    if (auto *result = findChild<PKResultWidget *>()) {
        connect(result, &PKResultWidget::resultTimeout, this,
                &CanvasView::onPKResultWidgetDestroyed, Qt::UniqueConnection);
        if (m_pkButton)
            m_pkButton->hide();
    }
    setPKButtonState(false);
}

void CanvasView::onPKResultWidgetDestroyed()
{
    if (m_scoreObject)
        m_scoreObject->onPKResultWidgetDestroyed();
    if (m_pkButton)
        m_pkButton->show();
}

// A contest record can arrive on a client that has no contest object yet, so the object is made on
// demand, for the teacher or a student. The button switches to closing only if the object is
// available after taking in the record.
void CanvasView::HandlePKMetaData(const std::shared_ptr<BaseCmd> &cmd)
{
    const auto *meta = dynamic_cast<const PKMetaSyncCmd *>(cmd.get());
    if (m_classMode != ClassModeLive || !meta)
        return;
    if (!m_pkObject)
        createPKObject();
    m_pkObject->onMetaUpdated(*meta);
    if (m_pkObject->isPKAvailable())
        setPKButtonState(true);
}

void CanvasView::HandlePKUserInfoPackageData(int package, const QByteArray &bytes)
{
    if (m_classMode != ClassModeLive)
        return;
    // User packages may come before the contest's own record; whichever is first makes the object
    // and the other one finds it.
    if (!m_pkObject)
        createPKObject();
    m_pkObject->onUserInfoPackageUpdated(package, bytes);
}

} // namespace LS
