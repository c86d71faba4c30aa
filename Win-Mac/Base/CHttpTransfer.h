#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QSaveFile;

namespace LS {

// A one-shot download of one URL into a folder. The file appears under its
// final name only once the whole body has arrived.
class CHttpTransfer : public QObject
{
    Q_OBJECT
public:
    explicit CHttpTransfer(QNetworkAccessManager *manager, QObject *parent = nullptr);
    ~CHttpTransfer() override;

    bool httpDownload(const QString &url, const QString &filePath);
    void stopDownload();

signals:
    void sig_downloadSucc(QString filePath);
    void sig_downloadFailed(int code, QString errMsg);
    void sig_downloadPro(int percent);

private slots:
    void httpReadyRead();
    void httpReplayError(QNetworkReply::NetworkError err);
    void downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void httpReadFinish();

private:
    bool EnsureFileOpen();
    void Fail(int code, const QString &message);

    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QSaveFile *m_file = nullptr;
    QString m_localPath;
    bool m_ownsManager = false;
    bool m_failed = false;
    qint64 m_written = 0;
};

} // namespace LS
