/*
 * Starts the animation when a user is added and stops it when the last one leaves.
 */
#include "FileSystemMovie.h"

namespace LS {

FileSystemMovie::FileSystemMovie(QObject *parent) : QMovie(parent) {}

FileSystemMovie::FileSystemMovie(const QString &fileName, const QByteArray &format, QObject *parent)
    : QMovie(fileName, format, parent)
{
}

void FileSystemMovie::increaseRefCount()
{
    if (m_refCount++ >= 0 && state() != QMovie::Running)
        start();
}

void FileSystemMovie::decreaseRefCount()
{
    // Surplus calls are ignored, so the count cannot go negative and swallow a later increase.
    if (m_refCount <= 0)
        return;
    if (--m_refCount == 0 && state() == QMovie::Running)
        stop();
}

} // namespace LS
