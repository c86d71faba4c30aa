#pragma once

#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

namespace Base {
class SensityWordTree;
}

namespace LS {

class DownloadHelper;

// The chat's forbidden-word list: fetched afresh from the content network (the copy in
// the resources when that fails) and read into a word tree on this object's own thread.
// Every text passes until the list is loaded.
class SensityWordUtility : public QThread
{
    Q_OBJECT
public:
    explicit SensityWordUtility(QObject *parent = nullptr);
    // Stops the loader and waits for it.
    ~SensityWordUtility() override;

    void DownloadSensityWordFile();
    void LoadSensityWordFile();
    void UnLoad();
    bool IsLoaded() const { return m_loaded.load(std::memory_order_acquire); }
    // The piece of `text` that holds the first forbidden word; empty when there is none.
    QString ContainSensityWord(const QString &text) const;
    void stop();

    // Where the list is read from when the download fails.
    static QString BuiltInPath();
    // Where the downloaded list is kept.
    static QString DownloadPath();

protected:
    void run() override;

private:
    void onDownloadEnded(const QString &path);
    QString path() const;

    mutable QMutex m_mutex; // guards m_path and m_tree
    QString m_path;
    std::shared_ptr<const Base::SensityWordTree> m_tree;
    DownloadHelper *m_downloader = nullptr;
    std::atomic<bool> m_loaded{false};
    std::atomic<bool> m_stop{false};
};

} // namespace LS
