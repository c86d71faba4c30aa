/*
 * Runs one answer sheet: the board, the dimming mask, the name label and, for the teacher, the
 * control panel. Set-up goes in order, identity, then users, then board, then page and action,
 * since the later steps read what the earlier ones stored. The teacher's buttons change the local
 * sheet first and then write the same state to the room's store; setPageAndAction is the one place
 * where page and action take effect on the widgets. Turning a board page comes back through
 * pageChanged and rewrites the name label.
 */
#include "AnswerSheetView.h"

#include "Base/LocaleText.h"
#include "ClassroomWindow/Board/PenEvent.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetBoardView.h"
#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetMainView.h"
#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetMaskView.h"
#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetNameView.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/Zone/ZoneFrameWrapper.h"

#include <algorithm>

namespace LS {
namespace {

constexpr int kFirstBoardId = 1000;
const QPoint kNamePosition(11, 8);
// The panel keeps this far from the sheet's right edge.
constexpr int kMainViewRightMargin = 132;

} // namespace

// Shared by every sheet of the process; -1 means that no board id is known yet.
int AnswerSheetView::m_existingBoardId = -1;

AnswerSheetView::AnswerSheetView(QWidget *parent)
    : QWidget(parent)
    , m_myUserId(getMyUserId())
    , m_maskView(new AnswerSheetMaskView(this))
    , m_nameView(new AnswerSheetNameView(this))
{
    m_maskView->hide();
    m_nameView->hide();
    // An idle sheet leaves the courseware below usable.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

// The member is a QPointer, null once the panel is gone with its window or through deleteLater, so
// a second delete cannot happen.
AnswerSheetView::~AnswerSheetView()
{
    // The panel lives on the top-level window; it goes with the sheet it controls.
    delete m_mainView;
}

int AnswerSheetView::getBoardId() const
{
    return m_boardView ? int(m_boardView->getId()) : -1;
}

void AnswerSheetView::setIdentity(ASIdentity identity)
{
    m_identity = identity;
    if (identity != ASTeacher || m_mainView)
        return;
    m_mainView = new AnswerSheetMainView(window());
    m_mainView->show();
    connect(m_mainView, &AnswerSheetMainView::userChanged, this, &AnswerSheetView::onUserChanged);
    connect(m_mainView, &AnswerSheetMainView::closeButtonClicked, this,
            &AnswerSheetView::onCloseButtonClicked);
    connect(m_mainView, &AnswerSheetMainView::startButtonClicked, this,
            &AnswerSheetView::onStartButtonClicked);
    connect(m_mainView, &AnswerSheetMainView::checkButtonClicked, this,
            &AnswerSheetView::onCheckButtonClicked);
    connect(m_mainView, &AnswerSheetMainView::finishButtonClicked, this,
            &AnswerSheetView::onFinishButtonClicked);
    // A resize places the new panel.
    const QSize current = size();
    // Resizing to the same size would send no event, so it goes one pixel down and back.
    resize(current.width() - 1, current.height() - 1);
    resize(current);
}

void AnswerSheetView::setUserList(const QList<ASUser> &users)
{
    m_users = users;
    // updateNameLabel uses the page as an index into this list, so the order has to follow the
    // pages.
    std::stable_sort(m_users.begin(), m_users.end(),
                     [](const ASUser &a, const ASUser &b) { return a.page < b.page; });
    if (m_identity == ASTeacher) {
        if (m_mainView)
            m_mainView->setUserList(m_users);
        return;
    }
    if (m_identity != ASStudent)
        return;
    const auto me = std::find_if(m_users.cbegin(), m_users.cend(),
                                 [this](const ASUser &user) { return user.id == m_myUserId; });
    if (me != m_users.cend())
        m_myPage = me->page;
}

void AnswerSheetView::setBoardId(int boardId)
{
    if (m_users.isEmpty() || m_boardView)
        return;
    m_boardView = new AnswerSheetBoardView(this);
    m_boardView->resize(size());
    m_boardView->show();
    m_boardView->setId(static_cast<short>(boardId));
    // The pages take the board's size, so it is set first.
    m_boardView->setPages(m_users.size());
    connect(m_boardView, &AnswerSheetBoardView::pageChanged, this,
            &AnswerSheetView::updateNameLabel);
    // The board was created after the label and would cover it.
    m_nameView->raise();
}

// Page and action are stored even before there is a board, but the widgets change only with one. A
// student with page 3 stays on it while the teacher turns to 5 during answering; the change to
// checking moves that student to 5.
void AnswerSheetView::setPageAndAction(int page, ASAction action)
{
    if (action != m_action) {
        m_action = action;
        emit actionChanged();
    }
    m_page = page;
    if (!m_boardView)
        return;
    if (isUsing()) {
        m_maskView->show();
        m_nameView->show();
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    // A student answers on his or her own page; otherwise the sheet follows the teacher.
    const bool answering = m_identity == ASStudent && m_action == ASAnswering;
    m_boardView->setPage(answering ? m_myPage : m_page);
    if (m_mainView) {
        m_mainView->setPage(m_page);
        m_mainView->setAction(m_action);
    }
}

// An answering student sees a fixed tip instead of a name. A page outside the list leaves the
// label as it was.
void AnswerSheetView::updateNameLabel(int page)
{
    if (m_identity == ASStudent && m_action == ASAnswering) {
        m_nameView->setLabel(text("IDS_ANSWER_SHEET_ANSWERING_TIP"));
        return;
    }
    if (page < 0 || page >= m_users.size())
        return;
    const QString &name = m_users.at(page).name;
    m_nameView->setLabel(name.isEmpty() ? text("IDS_ANSWER_SHEET_PLACEHOLDER_TIP")
                                        : text("IDS_ANSWER_SHEET_NAME_TIP").arg(name));
}

void AnswerSheetView::handlePenEvent(const PenEvent *event)
{
    if (!m_boardView || !event)
        return;
    const bool writing = (m_identity == ASStudent && m_action == ASAnswering) ||
                         (m_identity == ASTeacher && m_action == ASChecking);
    if (!writing)
        return;
    // Samples arrive in standard units and the board works in local pixels: on a canvas 1920
    // pixels wide, x 9600 becomes 960.
    const PenEvent local =
        event->transformed(TransformXFromStandardReal, TransformYFromStandardReal);
    m_boardView->handlePenEvent(&local);
}

void AnswerSheetView::handleBoardSyncEvent(BoardSyncType type,
                                           unsigned int key,
                                           const BoardSyncEvent *event)
{
    if (m_boardView)
        m_boardView->handleBoardSyncEvent(type, key, event);
}

int AnswerSheetView::addPicture(const QString &path)
{
    return m_boardView ? m_boardView->addPicture(path) : -1;
}

void AnswerSheetView::updateLocalPicture(int id, const QString &path)
{
    if (m_boardView)
        m_boardView->updateLocalPicture(id, path);
}

void AnswerSheetView::setExistingBoardId(int boardId)
{
    m_existingBoardId = boardId;
}

void AnswerSheetView::onUserChanged(int page)
{
    // Before the start there are no pages to turn, and a repeat of the current page would write
    // the store for nothing.
    if (!isUsing() || page == m_page)
        return;
    setPageAndAction(page, m_action);
    synchronizeAnswerSheetPageAndAction(page, m_action);
}

void AnswerSheetView::onStartButtonClicked()
{
    // Nothing to hand out, or already handed out.
    if (m_users.isEmpty() || isUsing())
        return;
    // The first sheet gets 1000; after an existing id of 1000 the next gets 1001.
    const int boardId = m_existingBoardId == -1 ? kFirstBoardId : m_existingBoardId + 1;
    m_existingBoardId = boardId;
    // The board has to exist before page and action are set, or mask, label and page would not be
    // applied.
    setBoardId(boardId);
    setPageAndAction(0, ASAnswering);
    // Before the room's sheet bit is set: the bit blocks every change of authorisation.
    clearAuthorization();
    synchronizeAnswerSheetBasis(boardId, m_users);
    synchronizeAnswerSheetPageAndAction(m_page, ASAnswering);
}

void AnswerSheetView::onCheckButtonClicked()
{
    if (!isUsing())
        return;
    setPageAndAction(m_page, ASChecking);
    synchronizeAnswerSheetPageAndAction(m_page, ASChecking);
}

void AnswerSheetView::onFinishButtonClicked()
{
    onCloseButtonClicked();
}

void AnswerSheetView::onCloseButtonClicked()
{
    // An idle sheet has written nothing to the store, so closing it just removes the widgets.
    if (isUsing()) {
        ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
        for (const ASUser &user : qAsConst(m_users))
            bridge->KVDelete(SyncKeySpace::AnswerSheetUserKey(user.page));
        bridge->KVDelete(SyncKeySpace::AnswerSheetAction);
        bridge->SetRoomAnswerSheetFlag(false);
        // The board key stays, so that the next sheet of this class takes a new board.
        if (m_boardView)
            m_boardView->handleBoardSyncEvent(BoardSyncClear, 0, nullptr);
    }
    // This slot runs inside a signal of the panel, so the panel must outlive the call; deleteLater
    // waits for the event loop.
    if (m_mainView)
        m_mainView->deleteLater();
    deleteLater();
}

void AnswerSheetView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_nameView->move(kNamePosition);
    m_maskView->resize(size());
    if (m_boardView)
        m_boardView->resize(size());
    placeMainView();
}

void AnswerSheetView::placeMainView()
{
    if (!m_mainView)
        return;
    const QWidget *top = window();
    // The panel is a child of the top-level window, so the sheet's corner is mapped there first. A
    // sheet at x 100 and 1000 wide with a panel 200 wide puts the panel at 100 + 1000 - 200 - 132
    // = 768.
    const QPoint origin = top == this ? QPoint() : mapTo(top, QPoint());
    m_mainView->move(origin.x() + width() - m_mainView->width() - kMainViewRightMargin,
                     origin.y() + (height() - m_mainView->height()) / 2);
}

} // namespace LS
