#pragma once

#include <QString>
#include <QtGlobal>

namespace LS {

// The log of a helper program (the log uploader, the updater). The client starts them, so the
// terminal they inherit is the client's, which is not theirs to write to: once opened, every
// message of the process, debug ones included, is appended as one line to the program's file in
// the log folder, with the process id before its text, so that the runs sharing the file can be
// told apart. These programs say little, so each line is written at once. A file grown past
// MAX_FILE_SIZE is kept as "<file>.old" and a new one begun.
class ProgramLog
{
public:
    // Opens "<name>.log" and makes it the process's message handler for good; when the file
    // cannot be opened, messages keep going where they went.
    static bool Open(const QString &name);
    static QString FilePath(const QString &name);

    static constexpr qint64 MAX_FILE_SIZE = 1 << 20;

private:
    static void Handle(QtMsgType type, const QMessageLogContext &context, const QString &message);
};

} // namespace LS
