#pragma once

#include <QObject>
#include <QRunnable>
#include <QString>

namespace LS {

// Unpacks one zip package into a folder on a pool thread. An entry whose name is
// absolute or climbs out of the folder fails the whole package, so nothing is
// ever written outside it. The signals are emitted on the thread that made the task,
// which deletes the task after it has emitted.
class UncompressZipTask : public QObject, public QRunnable
{
    Q_OBJECT
public:
    UncompressZipTask(const QString &zipPath, const QString &destDir);

    void run() override;
    bool event(QEvent *event) override;
    void onUncompressFailed();

    // The unpacking itself, without signals; true when every entry was written.
    static bool uncompress(const QString &zipPath, const QString &destDir);

signals:
    void taskFailed();
    void taskFinished();

private:
    QString m_zipPath;
    QString m_destDir;
};

} // namespace LS
