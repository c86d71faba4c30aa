/*
 * Keeps a small label beside the contest panel, left of it for red and right of it for blue. An
 * update from the handler creates or restyles the label, while the event filter moves it along
 * with the panel. The label's object name does double duty: it selects the style and records the
 * side that moveTeamLabel() reads.
 */
#include "PKStudentObject.h"

#include "PKKVHandler.h"
#include "PKMainWidget.h"

#include "UserConfig.h"

#include <QEvent>
#include <QLabel>
#include <QMoveEvent>
#include <QStyle>

namespace LS {
namespace {

const QSize kTeamLabelSize(34, 34);
constexpr int kTeamLabelGap = 10;
const QString kRedTeamLabel = QStringLiteral("PKRedTeamLabel");
const QString kBlueTeamLabel = QStringLiteral("PKBlueTeamLabel");

} // namespace

PKStudentObject::PKStudentObject(QWidget *canvas) : PKObject(canvas)
{
    if (m_mainWidget)
        m_mainWidget->installEventFilter(this);
    connect(m_handler, &PKKVHandler::localUserInfoUpdated, this,
            &PKStudentObject::onLocalUserInfoUpdated);
}

PKStudentObject::~PKStudentObject()
{
    // The board owns the label, so it would outlive this controller; the QPointer is null if the
    // board has already deleted it.
    if (m_teamLabel)
        m_teamLabel->deleteLater();
}

void PKStudentObject::onLocalUserInfoUpdated(PKUserInfo info)
{
    if (!UserConfig::Get())
        return;
    const QString name = info.team == 0 ? kRedTeamLabel : kBlueTeamLabel;
    if (m_teamLabel) {
        m_teamLabel->setObjectName(name);
        // A new object name alone doesn't make Qt match the style sheet rules again; unpolishing
        // and polishing does.
        m_teamLabel->style()->unpolish(m_teamLabel);
        m_teamLabel->style()->polish(m_teamLabel);
    } else {
        auto *board = qobject_cast<QWidget *>(parent());
        if (!board)
            return;
        m_teamLabel = new QLabel(board);
        m_teamLabel->setObjectName(name);
        m_teamLabel->setFixedSize(kTeamLabelSize);
    }
    if (!m_mainWidget) {
        m_teamLabel->hide();
        return;
    }
    // The buttons speak from the student's side also while the panel waits for the meta,
    // as it does for a student who joins a running contest.
    m_mainWidget->updateTeamMessage(info.signedTeam());
    if (!m_mainWidget->isHidden())
        moveTeamLabel(m_mainWidget->pos(), m_mainWidget->width());
    else
        m_teamLabel->hide();
}

void PKStudentObject::moveTeamLabel(QPoint panelPos, int panelWidth)
{
    if (!m_teamLabel)
        return;
    const QString name = m_teamLabel->objectName();
    if (name == kRedTeamLabel) {
        // With a panel at x 400 and 596 px wide, the 34 px label goes to 400 - 34 - 10 = 356 for
        // red and to 400 + 596 + 10 = 1006 for blue.
        m_teamLabel->move(panelPos.x() - m_teamLabel->width() - kTeamLabelGap, panelPos.y());
    } else if (name == kBlueTeamLabel) {
        m_teamLabel->move(panelPos.x() + panelWidth + kTeamLabelGap, panelPos.y());
    } else {
        m_teamLabel->hide();
        return;
    }
    m_teamLabel->show();
}

bool PKStudentObject::eventFilter(QObject *watched, QEvent *event)
{
    // The move is only observed; the base class still gets the event.
    if (watched == m_mainWidget && event->type() == QEvent::Move && m_teamLabel)
        moveTeamLabel(static_cast<QMoveEvent *>(event)->pos(), m_mainWidget->width());
    return PKObject::eventFilter(watched, event);
}

} // namespace LS
