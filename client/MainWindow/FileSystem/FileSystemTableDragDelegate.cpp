/*
 * Carries out a drag of one file row onto a folder row and asks the service to move the file. At
 * the press, setDisplayFrame notes the file's path, kind and icon; while the pointer moves,
 * updateDisplayFrame switches between that icon and a forbid sign. The release looks the file up
 * again by its path, checks both ends and sends the request. The helper's reply or network error
 * then ends the drag through the base class's signals.
 */
#include "FileSystemTableDragDelegate.h"

#include "FileItem.h"
#include "FileSystemTableModel.h"

#include "Http/FileSystem/FileSystemHttpHelper.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QTableView>

namespace LS {
namespace {

const QString kForbidIcon = QStringLiteral(":/Image/Content/Filesystem/icon_forbid.png");

// Null when the view has another kind of model, or when the index is invalid or past the last row.
FileItem *itemOf(QTableView *view, const QModelIndex &index)
{
    auto *model = qobject_cast<FileSystemTableModel *>(view->model());
    return model && index.isValid() ? model->getFile(index.row()) : nullptr;
}

} // namespace

FileSystemTableDragDelegate::FileSystemDragDisplayWidget::FileSystemDragDisplayWidget(
    QWidget *parent)
    : QFrame(parent)
{
    m_icon = new QLabel(this);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("TableDragDisplayName"));
    // File names are shown literally; with the label's automatic format, a name that looks like
    // markup would be rendered as rich text.
    m_name->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_icon);
    layout->addSpacing(20);
    layout->addWidget(m_name);
    auto *opacity = new QGraphicsOpacityEffect(this);
    opacity->setOpacity(0.5);
    setGraphicsEffect(opacity);
    // The frame lies under the pointer, so mouse events have to pass through it to what is
    // beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

FileSystemTableDragDelegate::FileSystemTableDragDelegate(QTableView *view)
    : TableDragDelegate(view), m_http(new FileSystemHttpHelper(this))
{
    // Any answer counts as done: the listing that follows shows what the service did.
    connect(m_http, &FileSystemHttpHelper::moveFileReply, this, &TableDragDelegate::dragDone);
    connect(m_http, &FileSystemHttpHelper::moveFileNetError, this, &TableDragDelegate::dragFailed);
}

// The cast relies on createDisplayFrame making a frame of exactly this type.
FileSystemTableDragDelegate::FileSystemDragDisplayWidget *FileSystemTableDragDelegate::frame() const
{
    return static_cast<FileSystemDragDisplayWidget *>(displayFrame());
}

QWidget *FileSystemTableDragDelegate::createDisplayFrame()
{
    // On the viewport, so that the frame sits where the pointer is.
    auto *frame = new FileSystemDragDisplayWidget(view()->viewport());
    frame->hide();
    return frame;
}

// The path, the folder flag and the icon are stored before the frame is tested, so the later steps
// have them even without a frame. With no item under the press the path is empty, and pressedFile
// then returns null.
void FileSystemTableDragDelegate::setDisplayFrame()
{
    const QModelIndex pressed = pressedIndex();
    const FileItem *item = itemOf(view(), pressed);
    m_pressedPath = item ? item->getPath() : QString();
    m_pressedFolder = item && item->isFolder();
    m_pressedIcon = pressed.data(FileSystemTableModel::IconRole).value<QIcon>().pixmap(iconSize());
    FileSystemDragDisplayWidget *display = frame();
    if (!display)
        return;
    showIcon(m_pressedIcon);
    display->iconLabel()->setFixedSize(iconSize());
    display->nameLabel()->setText(pressed.data(FileSystemTableModel::NameRole).toString());
    // The label takes the size of its new text first, then the frame fits itself around the label.
    display->nameLabel()->adjustSize();
    display->adjustSize();
}

// An invalid index has no data and reads as false, so empty space below the rows shows the forbid
// sign too.
void FileSystemTableDragDelegate::updateDisplayFrame(const QModelIndex &index)
{
    if (index.data(FileSystemTableModel::PrivateFolderRole).toBool())
        showIcon(m_pressedIcon);
    else
        showIcon(QPixmap(kForbidIcon)
                     .scaled(iconSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void FileSystemTableDragDelegate::showIcon(const QPixmap &pixmap)
{
    if (FileSystemDragDisplayWidget *display = frame())
        display->iconLabel()->setPixmap(pixmap);
}

bool FileSystemTableDragDelegate::isValidMove(const QPoint &pos) const
{
    if (m_pressedFolder)
        return false;
    return TableDragDelegate::isValidMove(pos);
}

// Searches the shown rows by path. The result belongs to the model and lasts until its next
// listing, so it is fetched at the release and not kept.
const FileItem *FileSystemTableDragDelegate::pressedFile() const
{
    auto *model = qobject_cast<FileSystemTableModel *>(view()->model());
    if (!model || m_pressedPath.isEmpty())
        return nullptr;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->getFile(row)->getPath() == m_pressedPath)
            return model->getFile(row);
    }
    return nullptr;
}

QSize FileSystemTableDragDelegate::iconSize() const
{
    return QSize(22, 22);
}

void FileSystemTableDragDelegate::onMouseRelease(QModelIndex index)
{
    const FileItem *target = itemOf(view(), index);
    const FileItem *source = pressedFile();
    // The listing may have changed during the drag, so both ends are checked again on the current
    // records.
    if (!target || !source || !target->isFolder() || source->isFolder() || target->isPublic() ||
        source->isPublic())
        return;
    // The parts are joined with no separator in between: "/a/" and "b.pdf" give "/a/b.pdf".
    m_http->moveFile(source->getPath(), target->getPath() + source->getName());
}

bool FileSystemTableDragDelegate::canMove(const QModelIndex &index) const
{
    return !index.data(FileSystemTableModel::PublicRole).toBool();
}

} // namespace LS
