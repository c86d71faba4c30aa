/*
 * Runs the teacher's side of a contest: the start pushes the handler's keys, praise updates the
 * handler and then the panel, and both ways of closing meet in endContest(). That one closes
 * through the base class and then either rewards the winners or just clears the keys. The reward's
 * answer arrives later, and only a network error shows a toast.
 */
#include "PKTeacherObject.h"

#include "PKKVHandler.h"
#include "PKMainWidget.h"

#include "Base/Locale.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Gadget/ScoreHttpHelper.h"

#include <QPointer>

namespace LS {
namespace {

constexpr int kToastMs = 3000;

bool courseGivesScores()
{
    const ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    return classroom && classroom->GetCourseInfo().can_give_score != 0;
}

void showRewardFailed(QObject *where)
{
    if (auto *canvas = qobject_cast<CanvasView *>(where))
        ToastWidget::Display(
            canvas,
            Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_SEND_CARD_NET_ERROR_V2")),
            kToastMs);
}

// The request lives with the canvas rather than the controller, which the canvas may delete
// right after the close; it answers once and is never repeated, since a repeat after a lost
// answer could reward the winners twice.
void requestReward(QObject *canvas, const QString &courseId, const QVector<uint> &winners)
{
    auto *client = new ScoreHttpHelper(canvas);
    // Either answer deletes the client, so finished requests don't pile up on the canvas.
    QObject::connect(client, &ScoreHttpHelper::pkOverGiveScoreSucceed, client,
                     &QObject::deleteLater);
    QObject::connect(client, &ScoreHttpHelper::pkOverGiveScoreNetError, client, [client] {
        showRewardFailed(client->parent());
        client->deleteLater();
    });
    client->pkOverGiveScore(courseId, winners);
}

} // namespace

PKTeacherObject::PKTeacherObject(QWidget *canvas) : PKObject(canvas)
{
    connect(ZoneFrameWrapper::GetInstance(), &ZoneFrameWrapper::signal_user_praised, this,
            &PKTeacherObject::onUserPraised);
}

PKTeacherObject::~PKTeacherObject() = default;

void PKTeacherObject::startupPK()
{
    m_handler->pushAllKV();
    showPKProgressWidget();
}

void PKTeacherObject::onUserPraised(uint uid)
{
    // The handler must count the praise first, since the panel is redrawn from its metaCmd().
    m_handler->updateInfoOnUserPraised(uid);
    if (m_mainWidget)
        m_mainWidget->updateUI(m_handler->metaCmd());
}

void PKTeacherObject::closePK()
{
    endContest(true);
}

void PKTeacherObject::closePKFromRoom()
{
    endContest(false);
}

void PKTeacherObject::endContest(bool reward)
{
    // The qualified call is needed: a plain closePK() would dispatch to the override here, which
    // calls endContest() again without end.
    PKObject::closePK();
    // The keys are cleared once on either path: by sendScoreCardAndSetPKUnavailable() when it
    // returns true, otherwise by the else branch.
    if (reward && courseGivesScores() && sendScoreCardAndSetPKUnavailable())
        destroyProgressWidget();
    else
        m_handler->deleateAllKV();
}

bool PKTeacherObject::sendScoreCardAndSetPKUnavailable()
{
    // Taken before deleateAllKV() runs, so the request doesn't depend on what that leaves in the
    // handler.
    const QVector<uint> winners = m_handler->victoriousTeamUids();
    if (!courseGivesScores() || winners.isEmpty())
        return false;
    // courseGivesScores() has just returned true, which implies a classroom, so the pointer needs
    // no second check.
    requestReward(parent(), ClassroomWindow::GetCurrentClassroom()->GetCourseInfo().course_id,
                  winners);
    m_handler->deleateAllKV();
    m_handler->sendPKUnavailableKV();
    return true;
}

void PKTeacherObject::onSendScoreCardFailed()
{
    showRewardFailed(parent());
}

} // namespace LS
