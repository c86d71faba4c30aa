/*
 * Prepares a multi-file chooser and picks its start folder by testing the candidates in order of
 * preference.
 */
#include "FileChooser.h"

#include "GlobalConfig.h"

#include "Base/Locale.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace LS {
namespace {

// A folder handed to the dialog that does not exist would become its file name.
QString startFolder()
{
    const QString candidates[] = {
        GlobalConfig::GetInstance()->GetUploadOpenOpenHistory(),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
    };
    // The remembered folder may have been deleted or be on a drive that is no longer there, hence
    // the check on disk before it is used.
    for (const QString &folder : candidates) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

} // namespace

// The dialog is returned unopened, so the caller can connect its signals first. Its pointer must
// not be used once the dialog has closed.
QFileDialog *createFileChooser(QWidget *parent)
{
    auto *dialog = new QFileDialog(
        parent, Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_CHOOSE_FILE")));
    dialog->setDirectory(startFolder());
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    return dialog;
}

} // namespace LS
