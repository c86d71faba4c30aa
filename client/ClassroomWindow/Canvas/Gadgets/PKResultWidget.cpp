/*
 * Builds the outcome picture once, in the constructor, and lays the texts over it at fixed pixel
 * positions. The constructor only prepares the single-shot timer; showing the widget starts it,
 * and its timeout emits resultTimeout() and then closes the widget, which also deletes it. A
 * creator must therefore not use a plain pointer to it after that.
 */
#include "PKResultWidget.h"

#include "Base/LocaleText.h"
#include "ClassroomWindow/ClassroomWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace LS {
namespace {

const QSize kSize(460, 265);
constexpr int kShownMs = 3000;
constexpr int kRewardMinWidth = 186;
const QPoint kRewardPos(137, 202);
const QPoint kNoRewardPos(151, 211);
const QPoint kRedScorePos(180, 162);
const QPoint kBlueScorePos(252, 162);

// Tied leaves the switch and takes the last return, so a value outside the enum would get the tie
// picture too.
QString pictureName(PKResultWidget::Result result)
{
    switch (result) {
    case PKResultWidget::RedTeamWon:
        return QStringLiteral("PKResultRedTeamVictory");
    case PKResultWidget::BlueTeamWon:
        return QStringLiteral("PKResultBlueTeamVictory");
    case PKResultWidget::Tied:
        break;
    }
    return QStringLiteral("PKResultTied");
}

QLabel *scoreLabel(const QString &content, const QPoint &pos, QWidget *parent)
{
    auto *label = new QLabel(content, parent);
    label->setObjectName(QStringLiteral("PKResultScore"));
    label->move(pos);
    label->adjustSize();
    return label;
}

} // namespace

PKResultWidget::PKResultWidget(Result result, int redScore, int blueScore, QWidget *parent)
    : MaskLayerWidget(parent), m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("PKResultWidget"));
    setFixedSize(kSize);

    auto *picture = new QLabel(this);
    picture->setObjectName(pictureName(result));
    picture->setFixedSize(kSize);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture);

    // Later siblings are stacked above earlier ones, so these labels must be made after the
    // picture or it would lie over them.
    attemptSetScoreMessage(result);
    scoreLabel(QString::number(redScore), kRedScorePos, this);
    scoreLabel(QString::number(blueScore), kBlueScorePos, this);

    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::CoarseTimer);
    m_timer->setInterval(kShownMs);
    connect(m_timer, &QTimer::timeout, this, &PKResultWidget::onTimeout);
}

PKResultWidget::~PKResultWidget() = default;

void PKResultWidget::attemptSetScoreMessage(Result result)
{
    const ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    // Without a classroom or a positive can_give_score the picture shows the scores alone.
    if (!classroom || classroom->GetCourseInfo().can_give_score <= 0)
        return;
    QString message;
    QPoint pos = kRewardPos;
    switch (result) {
    case RedTeamWon:
        message = text("IDS_RED_TEAM") + text("IDS_EVERYONE_GET_ON_CARD");
        break;
    case BlueTeamWon:
        message = text("IDS_BLUE_TEAM") + text("IDS_EVERYONE_GET_ON_CARD");
        break;
    case Tied:
        message = text("IDS_NOBODY_GET_CARD");
        pos = kNoRewardPos;
        break;
    }
    QLabel *label = scoreLabel(message, pos, this);
    // Widens a short text only: a label fitted to 120 px grows to 186, one of 200 px keeps its
    // width.
    label->setMinimumWidth(kRewardMinWidth);
}

void PKResultWidget::showEvent(QShowEvent *event)
{
    MaskLayerWidget::showEvent(event);
    // start() counts from zero again, so a widget hidden and shown anew gets the full 3000 ms.
    m_timer->start();
    raise();
}

void PKResultWidget::onTimeout()
{
    emit resultTimeout();
    close();
}

} // namespace LS
