#pragma once

#include "Common/ShadowDlg.h"

class QStringList;

namespace LS {

class FileSystemUploadTableView;

// The upload list window: the one upload queue of the client, under its title. It
// closes itself once every queued file is uploaded.
class FileSystemUploadWidget : public ShadowDlg
{
    Q_OBJECT
public:
    explicit FileSystemUploadWidget(QWidget *parent = nullptr);

    // Queues a file for the cloud folder uploadDir (a folder path ending in "/").
    virtual void addFile(const QString &uploadDir, const QString &localPath);
    virtual void addFiles(const QString &uploadDir, const QStringList &localPaths);

    FileSystemUploadTableView *tableView() const { return m_view; }

protected slots:
    void slotAllTaskFinished();

private:
    FileSystemUploadTableView *m_view = nullptr;
};

} // namespace LS
