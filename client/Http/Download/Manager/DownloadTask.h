#pragma once

#include <QFile>
#include <QObject>
#include <QString>

class QTimer;

namespace LS {

class HttpProgressReply;

// One URL fetched into one local file through the HTTP engine. The body goes to a
// temporary file of the task's own beside the target (see ProcessTemporary) and
// replaces the target only once the transfer has ended with status 200, so an existing
// file survives a failed or stopped download, and a download of the same path by another
// process deletes nothing of this one. Always created without a parent and held through
// QSharedPointer.
class DownloadTask : public QObject
{
    Q_OBJECT
public:
    static const QString kTmpSuffix;

    DownloadTask(const QString &localPath, const QString &url, QObject *parent = nullptr);
    ~DownloadTask() override;

    virtual QString getDownloadFilePath() const;

    void run();
    void stopReply();
    // A file that may not exist: its absence is logged as a warning, not an error.
    void setMissingExpected(bool expected) { m_missingExpected = expected; }
    QString getUrl() const;
    QString getDownloadTmpPath() const;

    void restartTimer();
    void close();
    bool rename(const QString &from, const QString &to);

    // The form every download and cache key uses: all components percent-encoded,
    // cut at the first NUL.
    static QString encodedUrl(const QString &url);

signals:
    void finished(QString filePath);
    void stopped(QString filePath);
    void progressChanged(QString filePath, qint64 cur, qint64 total);
    void taskNetError(QString filePath, int code, QString msg);

protected:
    virtual void preDownload();
    virtual void afterDownload();
    // Where the complete download is put; the local path unless the task makes its
    // product from the file (an unpacked package).
    virtual QString downloadedFilePath() const { return getDownloadFilePath(); }

    // For tasks that move their result elsewhere after the download.
    void setDownloadFilePath(const QString &path) { m_localPath = path; }
    void failTask(int code);
    // Called right before an end signal: nothing the reply still sends counts after it.
    void markEnded() { m_ended = true; }

private slots:
    void slotWriteLocalFile(QByteArray data);
    void slotProgressChanged();
    void slotProgressStopped();
    void slotFinished();
    void slotActiveTimeout();

private:
    bool putInPlace();
    bool receivedWhole() const;
    int replyErrorCode() const;
    void releaseReply();

    QString m_url;
    QString m_localPath;
    QFile m_tmpFile;
    HttpProgressReply *m_reply = nullptr;
    QTimer *m_timer = nullptr;
    qint64 m_written = 0;
    qint64 m_lastReceived = -1;
    bool m_timedOut = false;
    bool m_replyEnded = false;
    bool m_writeFailed = false;
    bool m_ended = false;
    bool m_missingExpected = false;
};

} // namespace LS
