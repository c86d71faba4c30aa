/*
 * Shows an icon, a tip, a progress bar and a percentage, centred in the frame. The panel measures
 * nothing itself: its owner pushes text and percentages in, and the getters read them back from
 * the widgets, which are the sole store of both.
 */
#include "ReplayDownloadPanel.h"

#include "Base/Locale.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace LS {

ReplayDownloadPanel::ReplayDownloadPanel(QWidget *parent) : QFrame(parent)
{
    // Style sheet selectors have to match these object names letter by letter, "Dwonload"
    // included.
    setObjectName(QStringLiteral("ReplayDwonloadPanel"));
    setAttribute(Qt::WA_StyledBackground);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ReplayDwonloadPanelIcon"));
    icon->setFixedSize(62, 97);
    m_tip = new QLabel(Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_REPLAY_LOADING")),
                       this);
    m_tip->setObjectName(QStringLiteral("ReplayDwonloadPanelLoadingTip"));
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("ReplayDwonloadPanelProgressBar"));
    m_progressBar->setFixedSize(600, 8);
    m_progressBar->setTextVisible(false);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressLabel = new QLabel(QStringLiteral("0%"), this);
    m_progressLabel->setObjectName(QStringLiteral("ReplayDwonloadPanelProgressLabel"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(50);
    layout->addWidget(m_tip, 0, Qt::AlignHCenter);
    layout->addSpacing(30);
    layout->addWidget(m_progressBar, 0, Qt::AlignHCenter);
    layout->addSpacing(30);
    layout->addWidget(m_progressLabel, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void ReplayDownloadPanel::SetTip(const QString &text)
{
    m_tip->setText(text);
}

// Expects 0 to 100. QProgressBar ignores a value outside its range, so Progress() would keep the
// former one, while the label takes the number as given.
void ReplayDownloadPanel::SetProgress(int percent)
{
    m_progressBar->setValue(percent);
    // Only %1 is a place marker; the last percent sign is literal, so 42 gives "42%".
    m_progressLabel->setText(QStringLiteral("%1%").arg(percent));
}

QString ReplayDownloadPanel::Tip() const
{
    return m_tip->text();
}

int ReplayDownloadPanel::Progress() const
{
    return m_progressBar->value();
}

} // namespace LS
