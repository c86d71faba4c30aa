#pragma once

#include <QTableView>

namespace LS {

// The rows of the upload queue: name, progress, percentage, state and a button.
class FileSystemUploadTableView : public QTableView
{
    Q_OBJECT
public:
    explicit FileSystemUploadTableView(QWidget *parent = nullptr);
};

} // namespace LS
