#pragma once

#include "Common/TableDragDelegate.h"

#include <QFrame>
#include <QPixmap>

class QLabel;

namespace LS {

class FileItem;
class FileSystemHttpHelper;

// Moves a file into a folder when the user drags its row onto the folder's row.
// Folders are never dragged; public items neither move nor take anything.
class FileSystemTableDragDelegate : public TableDragDelegate
{
    Q_OBJECT
public:
    // The half-transparent icon and name that follow the pointer during a drag.
    class FileSystemDragDisplayWidget : public QFrame
    {
    public:
        explicit FileSystemDragDisplayWidget(QWidget *parent = nullptr);

        QLabel *iconLabel() const { return m_icon; }
        QLabel *nameLabel() const { return m_name; }

    private:
        QLabel *m_icon = nullptr;
        QLabel *m_name = nullptr;
    };

    explicit FileSystemTableDragDelegate(QTableView *view);

    QWidget *createDisplayFrame() override;
    void setDisplayFrame() override;
    void updateDisplayFrame(const QModelIndex &index) override;
    bool isValidMove(const QPoint &pos) const override;
    QSize iconSize() const override;
    void onMouseRelease(QModelIndex index) override;
    bool canMove(const QModelIndex &index) const override;

    FileSystemDragDisplayWidget *frame() const;

private:
    void showIcon(const QPixmap &pixmap);
    // The pressed file as listed now; null when it is listed no more.
    const FileItem *pressedFile() const;

    FileSystemHttpHelper *m_http = nullptr;
    // Rows re-sort whenever the folder is listed again, so the drag holds on to the
    // pressed file rather than to its row.
    QString m_pressedPath;
    bool m_pressedFolder = false;
    QPixmap m_pressedIcon;
};

} // namespace LS
