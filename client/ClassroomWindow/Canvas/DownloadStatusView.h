#pragma once

#include <QFrame>

QT_BEGIN_NAMESPACE
class QLabel;
class QProgressBar;
class QPushButton;
QT_END_NAMESPACE

namespace LS {

// Laid over a courseware window while its file downloads; offers a retry when the
// download failed.
class DownloadStatusView : public QFrame
{
    Q_OBJECT
public:
    enum Status { Downloading = 0, Succeeded = 1, Failed = 2 };

    explicit DownloadStatusView(QWidget *parent);

    void SetFilename(const QString &name);
    void SetProgress(qint64 received, qint64 total);
    void SetStatus(Status status);

    // The size text of a byte count: bytes, then KB and MB with three digits.
    static QString SizeText(qint64 total);

signals:
    void signal_retryClicked();

private slots:
    void OnClickRetry();

private:
    QString DownloadingText() const;

    QLabel *m_fileNameLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QPushButton *m_retryButton = nullptr;
    QProgressBar *m_progressBar = nullptr;
    qint64 m_lastTotal = 0;
};

} // namespace LS
