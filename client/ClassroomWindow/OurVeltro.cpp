/*
 * Builds a fixed-size window from styled frames, starts looping music in the constructor and
 * reveals a list of names one at a time. The names come from a single localised string. The first
 * showEvent starts the chain; after that each finished fade-in calls onAnimationFinished, which
 * takes the next name off m_names and stops when the list is empty.
 */
#include "OurVeltro.h"

#include "Base/InstallSettings.h"
#include "Base/Locale.h"
#include "Common/FlowLayout.h"
#include "Common/Media/MediaPlayer.h"

#include <QDebug>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QRegularExpression>

namespace LS {
namespace {

// One fade starts as the last one ends, so this is also the time per name: 20 names take about ten
// seconds.
constexpr int kFadeInMs = 500;

// The label gets neither text nor picture here; its object name is what a style sheet can select
// it by.
QLabel *decoration(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

} // namespace

OurVeltro::OurVeltro(QWidget *parent) : MaskLayerDlg(parent)
{
    setObjectName(QStringLiteral("OurVeltro"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(610, 510);
    SetDisplayBtns(CloseBtn);

    decoration(m_contentFrame, QStringLiteral("OurVeltroDeclaration"), QRect(37, 97, 324, 87));
    decoration(m_contentFrame, QStringLiteral("OurVeltroPortrait"), QRect(389, 42, 179, 217));
    auto *nameFrame = new QFrame(m_contentFrame);
    nameFrame->setObjectName(QStringLiteral("OurVeltroList"));
    nameFrame->setGeometry(54, 282, 502, 193);
    m_nameLayout = new FlowLayout(nameFrame, -1, 20, 6);
    m_nameLayout->setContentsMargins(26, 36, 26, 0);

    // Any run of whitespace separates two names, so a name cannot hold a space itself. Skipping
    // empty parts keeps blanks at either end from becoming an empty label.
    m_names = Locale::GetInstance()
                  ->GetStringFromID(QStringLiteral("IDS_NAMES_LINE"))
                  .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);

    m_musicPlayer = MediaPlayer::create(this);
    // Connected before the source is set, so that an error reported during setSource or play is
    // logged too; the window then simply stays silent.
    connect(m_musicPlayer, &MediaPlayer::error, this, [](int code, const QString &text) {
        qWarning() << "OurVeltro: the music cannot play:" << code << text;
    });
    m_musicPlayer->setLoopCount(-1);
    m_musicPlayer->setSource(InstallSettings::ResourcesDir() +
                             QStringLiteral("/Assets/Sound/background2.mp3"));
    m_musicPlayer->play();
}

OurVeltro::~OurVeltro()
{
    if (m_musicPlayer->state() == MediaPlayer::PlayingState)
        m_musicPlayer->stop();
}

void OurVeltro::showEvent(QShowEvent *event)
{
    // One sequence per window: showing it again (after minimising, say) must not start a
    // second one beside the first.
    if (!m_sequenceStarted) {
        m_sequenceStarted = true;
        onAnimationFinished();
    }
    MaskLayerDlg::showEvent(event);
}

void OurVeltro::onAnimationFinished()
{
    if (m_names.isEmpty())
        return;
    auto *label = new QLabel(m_names.takeFirst(), this);
    label->setObjectName(QStringLiteral("OurVeltroName"));
    label->setFixedWidth(38);
    m_nameLayout->addWidget(label);

    auto *effect = new QGraphicsOpacityEffect(label);
    // Transparent from the start, so the name does not flash up before its animation runs.
    effect->setOpacity(0);
    label->setGraphicsEffect(effect);
    // Effect and animation belong to the label, so closing the window in mid-fade destroys them
    // with it and the chain ends there.
    auto *fadeIn = new QPropertyAnimation(effect, "opacity", label);
    fadeIn->setDuration(kFadeInMs);
    fadeIn->setStartValue(0.0);
    fadeIn->setEndValue(1.0);
    connect(fadeIn, &QPropertyAnimation::finished, this, &OurVeltro::onAnimationFinished);
    fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace LS
