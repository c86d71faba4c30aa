/*
 * Stacks the score bar over a toggle button and slides the whole panel vertically on its parent.
 * Contest updates are passed straight on to the score bar. There is no separate flag for the slide
 * state: the panel's own y position decides it, and the button's object name follows once a slide
 * has finished.
 */
#include "PKMainWidget.h"

#include "PKProgressWidget.h"

#include <QPropertyAnimation>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace LS {
namespace {

const QSize kToggleButtonSize(48, 24);
// Equal to the top at which PKObject places the panel, or the panel would jump at the next canvas
// resize. It must not be negative, because a negative y means slid up.
constexpr int kSlidOutY = 5;
constexpr int kSlideMs = 150;

} // namespace

PKMainWidget::PKMainWidget(QWidget *parent)
    : QFrame(parent), m_progress(new PKProgressWidget(this)), m_toggleButton(new QPushButton(this))
{
    setFixedWidth(PKProgressWidget::scaledWidth(parent ? parent : this));
    m_toggleButton->setFixedSize(kToggleButtonSize);
    m_toggleButton->setCursor(Qt::PointingHandCursor);
    m_toggleButton->setObjectName(QStringLiteral("PKMainWidgetToggleInButton"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_progress, 0, Qt::AlignHCenter);
    layout->addWidget(m_toggleButton, 0, Qt::AlignHCenter);
    resize(width(), sizeHint().height());

    connect(m_toggleButton, &QPushButton::clicked, this, &PKMainWidget::onToggleBtnClicked);
    connect(m_progress, &PKProgressWidget::clicked, this, &PKMainWidget::clicked);
}

PKMainWidget::~PKMainWidget() = default;

void PKMainWidget::updateUI(const PKMetaSyncCmd &meta)
{
    m_progress->updateUI(meta);
}

void PKMainWidget::updateTeamMessage(int team)
{
    m_progress->updateTeamMessage(team);
}

void PKMainWidget::addUserInfo(const PKKVPackage &package)
{
    m_progress->addUserInfo(package);
}

void PKMainWidget::udpateUserPraise(const PKUserInfo &info)
{
    m_progress->udpateUserPraise(info);
}

bool PKMainWidget::isToggleInState() const
{
    return y() < 0;
}

void PKMainWidget::onToggleBtnClicked()
{
    if (y() < 0)
        toggleOut();
    else
        toggleIn();
}

void PKMainWidget::toggleIn()
{
    // Moving up by just the bar's height, 34, puts the bar above the parent's edge and the button,
    // which follows it without a gap, at the parent's top.
    slideTo(-m_progress->height(), &PKMainWidget::onToggleInFinished);
}

void PKMainWidget::toggleOut()
{
    slideTo(kSlidOutY, &PKMainWidget::onToggleOutFinished);
}

void PKMainWidget::slideTo(int y, void (PKMainWidget::*finished)())
{
    auto *animation = new QPropertyAnimation(this, "pos", this);
    animation->setDuration(kSlideMs);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    // Starts from the present position and keeps x, so only the height changes; the animation
    // deletes itself when it stops.
    animation->setStartValue(pos());
    animation->setEndValue(QPoint(x(), y));
    connect(animation, &QPropertyAnimation::finished, this, finished);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PKMainWidget::onToggleInFinished()
{
    setToggleButtonName(QStringLiteral("PKMainWidgetToggleOutButton"));
    emit signalOnToggleIn();
}

void PKMainWidget::onToggleOutFinished()
{
    setToggleButtonName(QStringLiteral("PKMainWidgetToggleInButton"));
    emit signalOnToggleOut();
}

void PKMainWidget::setToggleButtonName(const QString &name)
{
    m_toggleButton->setObjectName(name);
    // Style sheet rules that select by object name are not matched again on a rename, so the
    // button is polished anew to get the look of its new name.
    m_toggleButton->style()->unpolish(m_toggleButton);
    m_toggleButton->style()->polish(m_toggleButton);
    m_toggleButton->update();
}

} // namespace LS
