/*
 * Builds a centred column of file name, progress bar and status row, and keeps its texts in step
 * with a download. Progress sets the bar first and then writes the percentage text from the bar's
 * own value, so the bar is the one source of that number. The status picks the text beside it and
 * decides whether the retry button shows. A click on that button is passed on as a signal; nothing
 * here restarts the download.
 */
#include "DownloadStatusView.h"

#include "Base/LocaleText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace LS {
DownloadStatusView::DownloadStatusView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("DownloadStatusView"));
    m_fileNameLabel = new QLabel(this);
    m_fileNameLabel->setObjectName(QStringLiteral("DownloadViewFileNameLabel"));
    m_fileNameLabel->setTextFormat(Qt::PlainText);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("ReplayDwonloadPanelProgressBar"));
    // The fixed width also gives SetFilename its limit before any layout has run.
    m_progressBar->setFixedSize(600, 8);
    m_progressBar->setTextVisible(false);
    m_progressBar->setRange(0, 100);
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("DownloadViewStatusLabel"));
    m_retryButton = new QPushButton(text("IDS_RETRY"), this);
    m_retryButton->setObjectName(QStringLiteral("DownloadViewRetryBtn"));
    m_retryButton->setFlat(true);
    m_retryButton->setCursor(Qt::PointingHandCursor);
    m_retryButton->hide();
    m_sizeLabel = new QLabel(this);
    m_sizeLabel->setObjectName(QStringLiteral("DownloadViewFileSizeLabel"));

    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(m_statusLabel);
    statusRow->addWidget(m_retryButton);
    statusRow->addStretch();
    statusRow->addWidget(m_sizeLabel);
    auto *column = new QVBoxLayout;
    column->addWidget(m_fileNameLabel);
    column->addWidget(m_progressBar);
    column->addLayout(statusRow);
    auto *centred = new QHBoxLayout;
    centred->addStretch();
    centred->addLayout(column);
    centred->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(centred);
    layout->addStretch();

    connect(m_retryButton, &QPushButton::clicked, this, &DownloadStatusView::OnClickRetry);
}

void DownloadStatusView::SetFilename(const QString &name)
{
    // The name is its writer's: it keeps to the progress bar's width, with its suffix.
    m_fileNameLabel->ensurePolished();
    m_fileNameLabel->setText(
        m_fileNameLabel->fontMetrics().elidedText(name, Qt::ElideMiddle, m_progressBar->width()));
}

QString DownloadStatusView::DownloadingText() const
{
    return text("IDS_DOWNLOADING") + QStringLiteral(": ") +
           QString::number(m_progressBar->value()) + QStringLiteral("%");
}

// The unit changes at 1024 bytes and again at 1024 * 1024. The number keeps three significant
// digits without trailing zeros, so 1536 gives "1.5KB" and 5242880 gives "5MB".
QString DownloadStatusView::SizeText(qint64 total)
{
    if (total < 1024)
        return QString::number(total) + text("IDS_BYTE");
    if (total < 1024 * 1024)
        return QString::number(total / 1024.0, 'g', 3) + QStringLiteral("KB");
    return QString::number(total / 1024.0 / 1024.0, 'g', 3) + QStringLiteral("MB");
}

void DownloadStatusView::SetProgress(qint64 received, qint64 total)
{
    // A total of 0 shows 0 percent instead of dividing by it. The product is taken in 64 bits
    // before the division: 512 of 2048 bytes is 51200 / 2048 = 25.
    m_progressBar->setValue(total == 0 ? 0 : static_cast<int>(received * 100 / total));
    m_statusLabel->setText(DownloadingText());
    // The size label is rewritten when a new total arrives, and keeps its last text while the
    // total is 0.
    if (total == 0 || total == m_lastTotal)
        return;
    m_lastTotal = total;
    m_sizeLabel->setText(text("IDS_SIZE") + QStringLiteral(": ") + SizeText(total));
}

void DownloadStatusView::SetStatus(Status status)
{
    switch (status) {
    case Downloading:
        m_statusLabel->setText(DownloadingText());
        m_retryButton->hide();
        break;
    case Succeeded:
        m_statusLabel->setText(text("IDS_DOWNLOAD_SUCCEED"));
        m_retryButton->hide();
        break;
    // Failed and any value not listed above end here, the one branch that offers the retry.
    default:
        m_statusLabel->setText(text("IDS_DOWNLOAD_FAILED"));
        m_retryButton->show();
        break;
    }
}

void DownloadStatusView::OnClickRetry()
{
    emit signal_retryClicked();
}

} // namespace LS
