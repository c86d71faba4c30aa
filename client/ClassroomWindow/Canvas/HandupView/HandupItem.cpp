/*
 * Shows one raised hand and takes it through its short life. A show event asks for the fade-in by
 * signal; the receiver answers with startAnimation() when the entry's turn comes. The end of the
 * fade starts a 3-second timer, whose timeout asks for the hide animation in the same way, and the
 * end of that closes and deletes the entry. Room changes to the student's stage and microphone
 * reach m_info through the two state slots, which also refresh the button's text.
 */
#include "HandupItem.h"

#include "Base/LocaleText.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "ClassroomWindow/Canvas/HandupView/HandupItemAnimations.h"
#include "Common/Zone/RoomUser.h"
#include "Common/Zone/ZoneFrameWrapper.h"

#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

namespace LS {

namespace {

constexpr int kItemWidth = 170;
constexpr int kItemHeight = 32;
constexpr int kNameWidth = 55;
constexpr int kDisplayMs = 3000;

const QString kNormalStyle = QStringLiteral(
    "QFrame#HandupItem{background-color:rgba(0,0,0,0.7);border:none;border-radius:4px;}");
const QString kHoverStyle = QStringLiteral(
    "QFrame#HandupItem{background-color:rgba(0,0,0,0.8);border:none;border-radius:4px;}");

} // namespace

HandupItem::HandupItem(const Zontra::UserInfo &info, QWidget *parent)
    : QFrame(parent)
    , m_info(info)
    , m_nameLabel(new QLabel(this))
    , m_iconLabel(new QLabel(this))
    , m_actionButton(new QPushButton(this))
    , m_opacityEffect(new QGraphicsOpacityEffect(this))
    , m_displayTimer(new QTimer(this))
{
    // The style sheets above select QFrame#HandupItem; under another name the frame would lose its
    // background.
    setObjectName(QStringLiteral("HandupItem"));
    // close() in onHideAnimationFinished thereby also deletes the entry, so no pointer to it may
    // be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(kItemWidth);
    setMinimumHeight(0);
    setStyleSheet(kNormalStyle);

    // The entry is already shown and takes part in the layout while it waits for its turn, so it
    // has to start out invisible.
    m_opacityEffect->setOpacity(0);
    setGraphicsEffect(m_opacityEffect);
    // Needs m_opacityEffect to exist, since the constructor binds its fade to opacityEffect().
    m_animations = new HandupItemAnimations(this);

    m_nameLabel->setObjectName(QStringLiteral("HandupItemNameLabel"));
    m_nameLabel->setFixedWidth(kNameWidth);
    m_nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Another client's input: never read as markup.
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setText(QString::fromStdString(m_info.name));

    m_iconLabel->setObjectName(QStringLiteral("HandupItemIcon"));
    m_iconLabel->setFixedSize(16, 16);

    m_actionButton->setObjectName(QStringLiteral("HandupItemActionBtn"));
    m_actionButton->setFixedSize(65, kItemHeight);
    m_actionButton->setCursor(Qt::PointingHandCursor);
    // Makes the layout count the button's real rectangle instead of the one the platform style
    // reports, so that its 65 pixels hold.
    m_actionButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);

    // The fixed parts add up to 10 + 55 + 10 + 16 + 10 + 65 = 166 of the 170 pixels; the stretch
    // takes the other 4. A wider part has to fit into that rest or kItemWidth must grow.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(10);
    layout->addWidget(m_nameLabel, 0, Qt::AlignCenter);
    layout->addSpacing(10);
    layout->addWidget(m_iconLabel, 0, Qt::AlignCenter);
    layout->addSpacing(10);
    layout->addWidget(m_actionButton, 0, Qt::AlignCenter);
    layout->addStretch();

    m_displayTimer->setSingleShot(true);
    m_displayTimer->setInterval(kDisplayMs);
    connect(m_displayTimer, &QTimer::timeout, this, &HandupItem::applyHideAnimation);
    connect(m_actionButton, &QPushButton::clicked, this, &HandupItem::OnClickSpeak);
    connect(m_animations, &HandupItemAnimations::showAnimationFinished, this,
            &HandupItem::onShowAnimationFinished);
    connect(m_animations, &HandupItemAnimations::hideAnimationFinished, this,
            &HandupItem::onHideAnimationFinished);
    SetActionBtnState();
}

QSize HandupItem::itemSize()
{
    return QSize(kItemWidth, kItemHeight);
}

// The direction is set before the signal, because a receiver may call startAnimation() right
// inside it. The same holds for applyHideAnimation().
void HandupItem::applyShowAnimation()
{
    qInfo() << "applyShowAnimation" << m_info.uid;
    m_animations->shouldStartShowAnimation();
    emit applyStartShow(this);
}

void HandupItem::applyHideAnimation()
{
    qInfo() << "applyHideAnimation" << m_info.uid;
    m_animations->shouldStartHideAnimation();
    emit applyStartHide(this);
}

void HandupItem::startAnimation()
{
    m_animations->start();
}

// True from the moment hiding is asked for, and still true while the hide animation runs.
bool HandupItem::waitForStartHideAnimation() const
{
    return m_animations->state() == HandupItemAnimations::Hide;
}

// The text depends on the microphone bit alone; being on stage without it still offers the button
// to go on stage.
void HandupItem::SetActionBtnState()
{
    m_actionButton->setText(HasStateBit(m_info.state, UserStateBit::Mic)
                                ? text("IDS_ALREADY_SPEAK")
                                : text("IDS_GO_ON_STAGE_AND_SPEAK"));
}

// Leaves m_info untouched: the button's text changes only when OnUserMicStateChange reports the
// new state.
void HandupItem::OnClickSpeak()
{
    PeerViewManager *seats = PeerViewManager::GetInstance();
    ZoneFrameWrapper::GetInstance()->SetUserStageState(m_info.uid, true, seats->roomMicOpenState());
    seats->makePeerViewFall(m_info.uid);
}

void HandupItem::OnUserStageStateChange(bool set)
{
    setStateBit(UserStateBit::Stage, set);
}

void HandupItem::OnUserMicStateChange(bool set)
{
    setStateBit(UserStateBit::Mic, set);
}

// Touches one bit and keeps the others: with state 5 and bit 4, clearing gives 1 and setting gives
// 5 again, so a repeated report does no harm.
void HandupItem::setStateBit(UserStateBit bit, bool set)
{
    m_info.state = set ? m_info.state | quint32(bit) : m_info.state & ~quint32(bit);
    SetActionBtnState();
}

void HandupItem::onShowAnimationFinished()
{
    emit animationFinished(this);
    m_displayTimer->start();
}

void HandupItem::onHideAnimationFinished()
{
    // Emitted before close(), while the entry is still whole for the receivers.
    emit animationFinished(this);
    close();
}

void HandupItem::enterEvent(QEvent *event)
{
    setStyleSheet(kHoverStyle);
    QFrame::enterEvent(event);
}

void HandupItem::leaveEvent(QEvent *event)
{
    setStyleSheet(kNormalStyle);
    update();
    QFrame::leaveEvent(event);
}

// Any show that the program itself causes counts as an arrival and asks for the fade-in, even if
// the entry was shown before.
void HandupItem::showEvent(QShowEvent *event)
{
    // A window coming back from the dock shows its children again; that is no arrival.
    if (!event->spontaneous()) {
        elideName();
        applyShowAnimation();
    }
    QFrame::showEvent(event);
}

void HandupItem::elideName()
{
    // The name's column is narrow: a long name ends in an ellipsis rather than being
    // cut through a character.
    m_nameLabel->ensurePolished();
    // Starts from the full name, not from the label's text, so that a second show does not shorten
    // an already shortened name. Polishing first gives the label its final font, which the width
    // is measured with.
    const QString name = QString::fromStdString(m_info.name);
    m_nameLabel->setText(m_nameLabel->fontMetrics().elidedText(name, Qt::ElideRight, kNameWidth));
}

} // namespace LS
