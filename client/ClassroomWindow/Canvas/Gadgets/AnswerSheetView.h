#pragma once

#include "ClassroomWindow/Board/BoardEventHandler.h"
#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetGlobal.h"

#include <QPointer>
#include <QWidget>

namespace LS {

class AnswerSheetBoardView;
class AnswerSheetMainView;
class AnswerSheetMaskView;
class AnswerSheetNameView;
class BoardSyncEvent;
class PenEvent;

// The answer sheet over the classroom canvas: a board with one page per student. Each
// student writes on his or her own page while answering; the teacher looks at any page,
// and while checking marks the page everybody then sees. The sheet's state lives in the
// room's store; the teacher's sheet writes it, every sheet applies it.
class AnswerSheetView : public QWidget
{
    Q_OBJECT
public:
    explicit AnswerSheetView(QWidget *parent);
    ~AnswerSheetView() override;

    // -1 without a board.
    int getBoardId() const;
    ASIdentity getIdentity() const { return m_identity; }
    bool isUsing() const { return m_action != ASIdle; }
    bool isPeeking() const { return m_action == ASAnswering; }
    bool isChecking() const { return m_action == ASChecking; }

    // The teacher's identity brings the control panel onto the top-level window.
    void setIdentity(ASIdentity identity);
    void setUserList(const QList<ASUser> &users);
    // Builds the board once there are users; later calls change nothing.
    void setBoardId(int boardId);
    void setPageAndAction(int page, ASAction action);

    // Pen samples in standard units; only a student answering and the teacher checking
    // write with the pen.
    void handlePenEvent(const PenEvent *event);
    void handleBoardSyncEvent(BoardSyncType type, unsigned int key, const BoardSyncEvent *event);
    // -1 without a board.
    int addPicture(const QString &path);
    void updateLocalPicture(int id, const QString &path);

    // The board id of the last sheet of this room; the next sheet takes the one after it.
    static void setExistingBoardId(int boardId);

signals:
    void actionChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onUserChanged(int page);
    void onCloseButtonClicked();
    void onStartButtonClicked();
    void onCheckButtonClicked();
    void onFinishButtonClicked();

private:
    void updateNameLabel(int page);
    void placeMainView();

    int m_myUserId;
    int m_myPage = -1;
    int m_page = -1;
    ASAction m_action = ASIdle;
    ASIdentity m_identity = ASNeither;
    QList<ASUser> m_users; // sorted by page
    AnswerSheetMaskView *m_maskView;
    QPointer<AnswerSheetMainView> m_mainView;
    AnswerSheetNameView *m_nameView;
    AnswerSheetBoardView *m_boardView = nullptr;

    static int m_existingBoardId;
};

} // namespace LS
