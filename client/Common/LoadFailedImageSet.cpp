/*
 * Keeps failed paths in one static set behind a mutex; a path matches only as the exact same
 * string and is not removed.
 */
#include "LoadFailedImageSet.h"

#include <QMutexLocker>

namespace LS {

QSet<QString> LoadFailedImageSet::loadFailedPathSet;
QMutex LoadFailedImageSet::setMutex;

bool LoadFailedImageSet::isLoadFailedImage(QString path)
{
    QMutexLocker locker(&setMutex);
    return loadFailedPathSet.contains(path);
}

void LoadFailedImageSet::insertImage(QString path)
{
    QMutexLocker locker(&setMutex);
    loadFailedPathSet.insert(path);
}

} // namespace LS
