/*
 * Fetches a list of forbidden words, reads it into a word tree on a worker thread and checks texts
 * against that tree. A finished download, or the built-in copy when there is none, ends in
 * onDownloadEnded(), which stores the path and starts run(). run() fills the tree privately,
 * publishes it under the mutex and only then sets the loaded flag. Checks find nothing before that
 * flag is set; after it they search through their own shared reference.
 */
#include "SensityWordUtility.h"

#include "SensityWordTree.h"

#include "Base/ServerConfig.h"
#include "Http/Download/DownloadHelper.h"
#include "UserConfig.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutexLocker>

namespace LS {

namespace {

std::u32string toUcs4(const QString &text)
{
    const QVector<uint> codes = text.toUcs4();
    return std::u32string(codes.cbegin(), codes.cend());
}

QString fromUcs4(const std::u32string &text)
{
    return QString::fromUcs4(text.data(), int(text.size()));
}

// One line of the list file: UTF-8 up to a NUL, without its "\n" and then "\r".
QString wordOfLine(QByteArray line)
{
    const int nul = line.indexOf('\0');
    if (nul >= 0)
        line.truncate(nul);
    // The "\n" has to go first: in "ab\r\n" the "\r" is the last byte only once the "\n" is gone.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace

SensityWordUtility::SensityWordUtility(QObject *parent) : QThread(parent) {}

SensityWordUtility::~SensityWordUtility()
{
    // The flag ends the read loop after the current line; the wait keeps the members alive until
    // run() has stopped using them.
    stop();
    wait();
}

QString SensityWordUtility::BuiltInPath()
{
    return QStringLiteral(":/SensityWords/sensi_words.txt");
}

QString SensityWordUtility::DownloadPath()
{
    const UserConfig *config = UserConfig::Get();
    // The empty path makes DownloadSensityWordFile() take the built-in list.
    if (!config)
        return QString();
    return config->GetTempDataSaveDir() + QDir::separator() + QStringLiteral("sensi_words.txt");
}

void SensityWordUtility::DownloadSensityWordFile()
{
    const QString target = DownloadPath();
    const QString url = ServerConfig::GetInstance()->GetSensityWordUrl();
    if (target.isEmpty() || url.isEmpty()) {
        // Nowhere to fetch it to or from: the copy in the resources serves.
        onDownloadEnded(BuiltInPath());
        return;
    }
    // Made and connected once, then reused: connecting on each call would run onDownloadEnded()
    // several times for one download.
    if (!m_downloader) {
        m_downloader = new DownloadHelper(this);
        connect(m_downloader, &DownloadHelper::signal_downloadFileSucceed, this,
                [this](const QString &file) { onDownloadEnded(file); });
        connect(m_downloader, &DownloadHelper::signal_downloadFileNetError, this,
                [this](const QString &, int code, const QString &) {
                    qWarning() << "word list download failed:" << code
                               << "- using the built-in list";
                    onDownloadEnded(BuiltInPath());
                });
    }
    m_downloader->DownloadFile(url, target);
}

void SensityWordUtility::onDownloadEnded(const QString &file)
{
    {
        QMutexLocker lock(&m_mutex);
        m_path = file;
    }
    LoadSensityWordFile();
}

void SensityWordUtility::LoadSensityWordFile()
{
    // QThread::start() does nothing while the thread runs, so a call during loading begins no
    // second load.
    if (!IsLoaded())
        start();
}

void SensityWordUtility::UnLoad()
{
    if (!IsLoaded())
        return;
    QMutexLocker lock(&m_mutex);
    // Drops only this object's reference: a check that has already copied the pointer keeps the
    // tree alive until it returns.
    m_tree.reset();
    m_path.clear();
    m_loaded.store(false, std::memory_order_release);
}

QString SensityWordUtility::path() const
{
    QMutexLocker lock(&m_mutex);
    return m_path;
}

void SensityWordUtility::stop()
{
    m_stop.store(true);
}

void SensityWordUtility::run()
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "cannot open the word list" << file.fileName();
        return;
    }
    auto tree = std::make_shared<Base::SensityWordTree>();
    int words = 0;
    while (!file.atEnd() && !m_stop.load()) {
        const QString word = wordOfLine(file.readLine());
        if (word.isEmpty())
            continue;
        tree->AddSensityWord(toUcs4(word));
        ++words;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_tree = std::move(tree);
    }
    // Set after the tree is in place; the release store pairs with the acquire load in IsLoaded().
    m_loaded.store(true, std::memory_order_release);
    qInfo() << "word list" << (m_stop.load() ? "stopped after" : "loaded:") << words << "words from"
            << file.fileName();
}

QString SensityWordUtility::ContainSensityWord(const QString &text) const
{
    if (!IsLoaded())
        return QString();
    std::shared_ptr<const Base::SensityWordTree> tree;
    {
        QMutexLocker lock(&m_mutex);
        tree = m_tree;
    }
    // UnLoad() may have run between the flag test and the lock.
    if (!tree)
        return QString();
    return fromUcs4(tree->ContainSensityWord(toUcs4(text)));
}

} // namespace LS
