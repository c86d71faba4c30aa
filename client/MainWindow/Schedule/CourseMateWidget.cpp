/*
 * Runs a single-instance dialog in which the user picks one cloud drive file for a course. A click
 * on a row reaches slotFileSelected, which opens a folder in place, refuses an unsuitable file
 * with a toast, or emits signal_fileSelected and closes. The course id travels with that signal,
 * so it has to be set through setOwnerCourseId before the choice is made; closing forgets it.
 * CreateInstance has to come before GetInstance, which returns null otherwise.
 */
#include "CourseMateWidget.h"

#include "MainWindow/FileSystem/FileItem.h"
#include "MainWindow/FileSystem/FileSystemTableModel.h"
#include "MainWindow/FileSystem/FileSystemTableView.h"
#include "MainWindow/FileSystem/FileSystemWidget.h"

#include "Common/CommonTitleBar.h"
#include "Common/ToastWidget.h"

#include "Base/Locale.h"

#include <QFrame>
#include <QHeaderView>
#include <QPointer>
#include <QVBoxLayout>

namespace LS {
namespace {

// Guarded: the instance is a child of its main window and may go with it.
QPointer<CourseMateWidget> g_instance;

constexpr int kToastMs = 3000;
constexpr int kElideWidth = 230;
constexpr int kTransFailed = 3;
constexpr int kTransRequesting = 4;

// Why a file cannot be the main courseware; null when it can.
const char *refusalOf(const FileItem &file)
{
    // The first match wins, so the order decides which message the user sees: an image whose
    // transcoding status is 3 gets the transcoding error, not the image tip.
    if (file.isCannotOpenBeforeTranscoded())
        return "IDS_CONVERTING_OPEN_TIP";
    if (!file.isUploadSucceeded())
        return "IDS_COURSE_MATE_UPLOADING_ERROR";
    if (file.getTransStatus() == kTransRequesting)
        return "IDS_TRANS_SERVICE_NOT_READY";
    if (file.getTransStatus() == kTransFailed)
        return "IDS_COURSE_MATE_TRANS_FAILED_ERROR";
    if (file.getFileType() == FileItem::FILE_TYPE_IMAGE)
        return "IDS_ADD_MAIN_CW_IMAGE_TIP";
    if (!file.isCoursewareType())
        return "IDS_COURSE_MATE_NOT_CW_TYPE";
    return nullptr;
}

} // namespace

CourseMateWidget::CourseMateWidget(QWidget *parent) : MaskLayerDlg(parent)
{
    setObjectName(QStringLiteral("CourseMateWidget"));
    SetMaskEnabled(false);
    setFixedSize(730, 550);
    SetDisplayBtns(CloseBtn);
    auto *titleBar = new CommonTitleBar(m_contentFrame);
    titleBar->SetTitle(
        Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_CHOICE_MAIN_MATE")));
    m_drive = new FileSystemWidget(m_contentFrame);
    auto *layout = new QVBoxLayout(m_contentFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addWidget(m_drive);

    FileSystemTableView *table = m_drive->tableView();
    table->setCheckColHidden(true);
    QHeaderView *header = table->horizontalHeader();
    // Name, status and creation time take 300 + 80 + 130 = 510 of the dialog's 730 pixels; the
    // size column stretches over what the other columns leave.
    table->setColumnWidth(FileSystemTableModel::ColumnName, 300);
    header->setSectionResizeMode(FileSystemTableModel::ColumnName, QHeaderView::Fixed);
    table->setColumnWidth(FileSystemTableModel::ColumnStatus, 80);
    table->setColumnWidth(FileSystemTableModel::ColumnCreateTime, 130);
    header->setSectionResizeMode(FileSystemTableModel::ColumnSize, QHeaderView::Stretch);
    table->setCursor(Qt::PointingHandCursor);
    table->setMsgWidgetRect(QRect(250, 100, 200, 200));
    connect(table, &FileSystemTableView::rowClicked, this, &CourseMateWidget::slotFileSelected);
    connect(table, &FileSystemTableView::mouseMove, this, &CourseMateWidget::slotMouseMove);
    hide();
}

CourseMateWidget *CourseMateWidget::CreateInstance(QWidget *parent)
{
    // An existing instance is returned as it is, and the parent passed in is then ignored.
    if (!g_instance)
        g_instance = new CourseMateWidget(parent);
    return g_instance;
}

CourseMateWidget *CourseMateWidget::GetInstance()
{
    return g_instance;
}

void CourseMateWidget::DestroyInstance()
{
    // Deletes at once rather than through deleteLater, so this must not run from a slot reached by
    // the dialog's own signal: slotFileSelected still calls close() after emitting.
    delete g_instance.data();
    g_instance.clear();
}

void CourseMateWidget::Refresh()
{
    m_drive->tableView()->refresh();
}

void CourseMateWidget::slotFileSelected(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    FileSystemTableView *table = m_drive->tableView();
    const FileItem *file = table->getFile(index.row());
    if (!file)
        return;
    if (file->isFolder()) {
        table->update(file->getPath(), file->isPublic());
        return;
    }
    if (const char *refusal = refusalOf(*file)) {
        ToastWidget::Display(this, Locale::GetInstance()->GetStringFromID(QLatin1String(refusal)),
                             kToastMs);
        return;
    }
    // The signal goes out before close(), because closeEvent clears m_ownerId and the receiver
    // would get an empty id.
    emit signal_fileSelected(m_ownerId, file->getPath(), file->isPublic());
    close();
}

void CourseMateWidget::slotMouseMove(QPoint p)
{
    FileSystemTableView *table = m_drive->tableView();
    // indexAt expects viewport coordinates and gives an invalid index over the empty area, which
    // leads to the arrow cursor.
    const QModelIndex index = table->indexAt(p);
    const bool onName = index.isValid() && index.column() == FileSystemTableModel::ColumnName;
    table->setCursor(onName ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CourseMateWidget::closeEvent(QCloseEvent *event)
{
    // Only a close clears the id; a plain hide() sends no close event and keeps it.
    m_ownerId.clear();
    MaskLayerDlg::closeEvent(event);
}

void CourseMateWidget::showEvent(QShowEvent *event)
{
    m_drive->tableView()->setElidedTextWidth(kElideWidth);
    MaskLayerDlg::showEvent(event);
}

} // namespace LS
