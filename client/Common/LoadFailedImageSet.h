#pragma once

#include <QMutex>
#include <QSet>
#include <QString>

namespace LS {

// Image files that failed to load in this run, so that lists showing many pictures
// do not try them again. Filled from the thread pool, read on the GUI thread.
class LoadFailedImageSet
{
public:
    static bool isLoadFailedImage(QString path);
    static void insertImage(QString path);

private:
    static QSet<QString> loadFailedPathSet;
    static QMutex setMutex;
};

} // namespace LS
