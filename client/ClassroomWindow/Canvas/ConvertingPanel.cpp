/*
 * Builds an overlay of icon, tip and help text once, then switches it between a running animation
 * and a still failure picture. The constructor ends in SetConvertState, which sets the tip and
 * decides what shows, so the widgets and the movie must exist before that call.
 */
#include "ConvertingPanel.h"

#include "Base/Locale.h"
#include "Common/MovieLabel.h"
#include "MainWindow/FileSystem/TransFailedText.h"

#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

namespace LS {
namespace {

const QSize kIconSize(48, 48);

} // namespace

ConvertingPanel::ConvertingPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ConvertingPanel"));
    // The panel owns the movie, as a label doesn't, so it survives the switch to the failure
    // picture and can be used again.
    m_loading = new QMovie(QStringLiteral(":/Image/Common/loading.gif"), QByteArray(), this);
    m_loading->setScaledSize(kIconSize);
    m_iconLabel = new MovieLabel(this);
    m_iconLabel->setFixedSize(kIconSize);
    m_tipLabel = new QLabel(this);
    m_tipLabel->setObjectName(QStringLiteral("ConvertingPanelTip"));
    m_detailLabel = new QLabel(transFailedHelpText(), this);
    m_detailLabel->setObjectName(QStringLiteral("ConvertingPanelDetail"));

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(m_iconLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(50);
    layout->addWidget(m_tipLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(50);
    layout->addWidget(m_detailLabel, 0, Qt::AlignHCenter);
    layout->addStretch();

    SetConvertState(Converting);
}

void ConvertingPanel::SetConvertState(ConvertState state)
{
    if (state == Converting) {
        m_iconLabel->setMovie(m_loading);
        // During construction nothing is on screen yet, so the movie isn't started here.
        if (m_iconLabel->isVisible())
            m_loading->start();
        m_tipLabel->setText(
            Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_CONVERTING_TIP")));
        m_detailLabel->hide();
        return;
    }
    // Stopped first, or the animation would keep running unseen behind the failure picture.
    m_loading->stop();
    m_iconLabel->setPixmap(QPixmap(QStringLiteral(":/Image/Common/convert_failed.png"))
                               .scaled(kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_tipLabel->setText(
        Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_COVERT_FAILED_TIP")));
    m_detailLabel->show();
}

} // namespace LS
