/*
 * Builds the panel shown after a run and turns the player's choice into a signal: the next button
 * or a released Space emits nextRound, the close button emits needClose. Nothing here closes the
 * panel or starts a run; that is left to whoever receives the signals. The keyboard is grabbed in
 * showEvent and given back in closeEvent.
 */
#include "SuperSwineManResult.h"

#include "Base/Locale.h"
#include "Base/LocaleText.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace LS {
namespace {

// Space still held from the jump that ended the run must not start the next one.
constexpr int kSpaceDelayMs = 500;

QPushButton *button(QWidget *parent, const QString &name)
{
    auto *result = new QPushButton(parent);
    result->setObjectName(name);
    result->setCursor(Qt::PointingHandCursor);
    return result;
}

} // namespace

SuperSwineManResult::SuperSwineManResult(int score, int bestScore, QWidget *parent)
    : MaskLayerWidget(parent)
{
    setObjectName(QStringLiteral("SuperSwineManResult"));
    // Closing also deletes the panel, so a pointer kept by its creator must not be used after
    // close().
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(350, 420);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("SuperSwineManResultPicture"));
    picture->setFixedSize(160, 174);
    auto *scoreLabel = new QLabel(text("IDS_CURRENT_SCORE_V3", score), this);
    scoreLabel->setObjectName(QStringLiteral("SuperSwineManResultScore"));
    auto *bestLabel = new QLabel(text("IDS_HIGHEST_SCORE_V2", bestScore), this);
    bestLabel->setObjectName(QStringLiteral("SuperSwineManResultScore"));
    QPushButton *next = button(this, QStringLiteral("SuperSwineManResultNext"));
    next->setText(Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_NEXT_ROUND")));
    next->setFixedSize(160, 46);
    QPushButton *closeButton = button(this, QStringLiteral("SuperSwineManResultClose"));
    // Placed by hand, outside the layout: 300 + 40 leaves 10 pixels to the right edge of the 350
    // wide panel, the same gap as above the button.
    closeButton->setGeometry(300, 10, 40, 40);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 51, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    layout->addWidget(scoreLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(3);
    layout->addWidget(bestLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(33);
    layout->addWidget(next, 0, Qt::AlignHCenter);
    layout->addStretch();

    connect(closeButton, &QPushButton::clicked, this, &SuperSwineManResult::needClose);
    connect(next, &QPushButton::clicked, this, &SuperSwineManResult::nextRound);
}

void SuperSwineManResult::showEvent(QShowEvent *event)
{
    grabKeyboard();
    // With this as its context the timer is dropped if the panel is deleted within the half
    // second, so the lambda cannot touch a dead object.
    QTimer::singleShot(kSpaceDelayMs, this, [this] { m_spaceEnabled = true; });
    MaskLayerWidget::showEvent(event);
}

void SuperSwineManResult::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && m_spaceEnabled)
        emit nextRound();
    MaskLayerWidget::keyReleaseEvent(event);
}

void SuperSwineManResult::closeEvent(QCloseEvent *event)
{
    releaseKeyboard();
    MaskLayerWidget::closeEvent(event);
}

} // namespace LS
