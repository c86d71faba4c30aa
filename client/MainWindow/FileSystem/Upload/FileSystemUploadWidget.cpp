/*
 * Builds the upload list window and hands files to the shared upload model, which the table inside
 * also shows. The queue is held by that model and not by the window, so adding files touches no
 * widget here; the model's allTaskFinished signal comes back to close the window.
 */
#include "FileSystemUploadWidget.h"

#include "FileSystemUploadTableModel.h"
#include "FileSystemUploadTableView.h"

#include "Common/CommonTitleBar.h"

#include "Base/Locale.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

namespace LS {

FileSystemUploadWidget::FileSystemUploadWidget(QWidget *parent) : ShadowDlg(parent)
{
    setObjectName(QStringLiteral("FSUploadWidget"));
    setFixedSize(720, 490);
    SetDisplayBtns(CloseBtn);

    auto *layout = new QVBoxLayout(m_contentFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *title = new CommonTitleBar(m_contentFrame);
    title->SetTitle(Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_UPLOAD_LIST")));
    layout->addWidget(title);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_view = new FileSystemUploadTableView(m_contentFrame);
    row->addWidget(m_view);
    layout->addLayout(row);

    connect(FileSystemUploadTableModel::getModelInstance(),
            &FileSystemUploadTableModel::allTaskFinished, this,
            &FileSystemUploadWidget::slotAllTaskFinished);
}

void FileSystemUploadWidget::addFile(const QString &uploadDir, const QString &localPath)
{
    FileSystemUploadTableModel::getModelInstance()->pushFront(uploadDir, localPath);
}

void FileSystemUploadWidget::addFiles(const QString &uploadDir, const QStringList &localPaths)
{
    // Goes through the virtual addFile, so an override of it also gets the files added in a batch;
    // an empty list queues nothing.
    for (const QString &path : localPaths)
        addFile(uploadDir, path);
}

void FileSystemUploadWidget::slotAllTaskFinished()
{
    close();
}

} // namespace LS
