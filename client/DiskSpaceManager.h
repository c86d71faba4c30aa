#pragma once

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <functional>

namespace LS {

// Keeps the per-account caches from filling the disk: once per run it deletes cache
// entries older than an age limit chosen by the free space of their volume, and on
// the user's command it empties the courseware and replay folders of all accounts.
class DiskSpaceManager : public QThread
{
    Q_OBJECT
public:
    // Empties the courseware and replay folders in a thread of its own.
    class ClearCacheTask : public QThread
    {
    protected:
        void run() override;
    };

    static DiskSpaceManager *GetInstance();
    ~DiskSpaceManager() override;

    void StartCheck();
    // Ends the check pass and any clear-all task and waits for them (at shut-down).
    void StopCheck();
    void clearAllCache();
    void stopTaskIfRunning();
    void RemoveCheckDir(const QString &dir);

    static QStringList getCacheDirs(bool withTemp);
    static QStringList getCacheDirs(const QString &dataCacheDir, bool withTemp);

    // Days after which a cache entry goes, for the bytes free on its volume.
    static int ageLimitDays(qint64 freeBytes);
    static constexpr qint64 kOneGiB = 1073741824;
    static constexpr int kLowSpaceDays = 3;
    static constexpr int kAmpleSpaceDays = 30;

    // Where the check pass takes the free bytes of a folder's volume and the current
    // time from; tests replace them before the pass starts.
    using FreeSpaceFunction = std::function<qint64(const QString &folder)>;
    using ClockFunction = std::function<QDateTime()>;
    static void setFreeSpaceFunction(FreeSpaceFunction function);
    static void setClockFunction(ClockFunction function);

signals:
    void clearAllCacheStart();
    void clearAllCacheFinished();

public slots:
    void onClearAllCacheFinished(LS::DiskSpaceManager::ClearCacheTask *task);

protected:
    void run() override;

private:
    DiskSpaceManager() = default;

    QStringList m_dirs;
    ClearCacheTask *m_clearTask = nullptr;
    // Every task not yet released, the detached ones included, so shut-down can wait.
    QSet<ClearCacheTask *> m_liveTasks;
};

} // namespace LS
