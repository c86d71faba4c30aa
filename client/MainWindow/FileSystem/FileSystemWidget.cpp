/*
 * Ties the cloud-drive page together: the option bar, breadcrumb and file table never talk to the
 * service here, but send signals that this widget routes. Table signals update the breadcrumb, the
 * count and the buttons, while user actions become requests on m_http or entries in the upload
 * list. Finished deletions, created folders and finished uploads all end in a refresh of the
 * table, so the rows come from a new listing and are not patched locally. The current folder is
 * not stored here but read from the table whenever it is needed.
 */
#include "FileSystemWidget.h"

#include "FileItem.h"
#include "FileSystemOptionWidget.h"
#include "FileSystemTableModel.h"
#include "FileSystemTableView.h"
#include "FileSystemTraceWidget.h"
#include "Upload/FileSystemUploadTableModel.h"
#include "Upload/FileSystemUploadWidget.h"

#include "Common/CustomEditBox.h"
#include "Common/CustomInputDlg.h"
#include "Common/CustomMsgBox.h"
#include "Common/ToastWidget.h"
#include "GlobalConfig.h"
#include "Http/FileSystem/FileSystemHttpHelper.h"
#include "Http/Global/HttpErrorHandler.h"
#include "MainWindow/FileChooser.h"

#include "Base/LocaleText.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QUrl>
#include <QVBoxLayout>

namespace LS {
FileSystemWidget::FileSystemWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FileSystemWidget"));
    // Has to exist before initUI, which connects to its signals.
    m_http = new FileSystemHttpHelper(this);
    initUI();
}

// The three visible parts are created before createConnections, which dereferences them. The
// starting state is read from the table last, since the signals that would have delivered it may
// have been sent before this page existed.
void FileSystemWidget::initUI()
{
    m_optionWidget = new FileSystemOptionWidget(this);
    m_traceWidget = new FileSystemTraceWidget(this);
    m_tableView = new FileSystemTableView(this);
    m_tableView->setMsgWidgetRect(QRect(370, 138, 200, 200));
    m_tableView->setElidedTextWidth(400);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_optionWidget);
    auto *trace = new QHBoxLayout;
    trace->setContentsMargins(0, 0, 0, 0);
    trace->addWidget(m_traceWidget, 1);
    layout->addLayout(trace);
    layout->addWidget(m_tableView);
    // Without this the widget would get no drag or drop events.
    setAcceptDrops(true);
    createConnections();

    // A child of the page but in no layout, so it takes no space there; it stays hidden until
    // showUploadWindow brings it up.
    m_uploadWidget = new FileSystemUploadWidget(this);
    m_uploadWidget->hide();

    // Another page may have listed and searched the shared folder already.
    m_traceWidget->setPath(m_tableView->curPath());
    m_traceWidget->setNoneSelected(m_tableView->itemCount());
    if (FileSystemTableModel *model = m_tableView->fileModel())
        m_optionWidget->searchBox()->SetCurrText(model->currentFilter());
    updateOperable();
}

void FileSystemWidget::createConnections()
{
    FileSystemTableView *table = m_tableView;
    connect(table, &FileSystemTableView::currentDirChanged, this,
            &FileSystemWidget::slotCurrentDirChanged);
    // A reset changes the rows, so the breadcrumb goes back to the total count and the delete
    // button to its state for no selection.
    connect(table, &FileSystemTableView::signalModelReset, this, [this] {
        m_traceWidget->setNoneSelected(m_tableView->itemCount());
        m_optionWidget->setDeleteBtnEnabledHidden(false);
    });
    connect(table, &FileSystemTableView::selectedCountChanged, this,
            &FileSystemWidget::slotSelectedCountChanged);
    connect(table, &FileSystemTableView::deleteKeyPressed, this,
            &FileSystemWidget::slotDeleteSelectedFiles);
    connect(table, &FileSystemTableView::deleteRowClicked, this, &FileSystemWidget::slotDeleteRow);
    connect(m_traceWidget, &FileSystemTraceWidget::pathChanged, table,
            &FileSystemTableView::updateWithNullFilter);
    connect(m_optionWidget->refreshBtn(), &QPushButton::clicked, table,
            &FileSystemTableView::refresh);
    connect(m_optionWidget->uploadBtn(), &QPushButton::clicked, this,
            &FileSystemWidget::slotUpload);
    connect(m_optionWidget->createBtn(), &QPushButton::clicked, this,
            &FileSystemWidget::slotCreateNewBtnClicked);
    connect(m_optionWidget->deleteBtn(), &QPushButton::clicked, this,
            &FileSystemWidget::slotDeleteSelectedFiles);
    connect(m_optionWidget->searchBox(), &CustomEditBox::signal_textEdited, this,
            &FileSystemWidget::slotFilterChanged);
    connect(m_http, &FileSystemHttpHelper::deleteTaskFinished, table,
            &FileSystemTableView::refresh);
    connect(m_http, &FileSystemHttpHelper::createDirReply, this,
            &FileSystemWidget::onCreateDirReply);
    // The upload queue is one shared instance, so a file uploaded from another window refreshes
    // this table too.
    connect(FileSystemUploadTableModel::getModelInstance(),
            &FileSystemUploadTableModel::oneTaskFinished, this,
            &FileSystemWidget::slotUploadFinished);
    if (FileSystemTableModel *model = table->fileModel())
        connect(model, &FileSystemTableModel::filterChanged, this,
                &FileSystemWidget::onModelFilterChanged);
}

// Takes as many widths as were given, up to six: three entries set columns 0 to 2 and leave the
// others alone, while eight entries set columns 0 to 5.
void FileSystemWidget::setViewColWidth(const QVector<int> &widths)
{
    for (int column = 0; column < qMin(widths.size(), 6); ++column)
        m_tableView->setColumnWidth(column, widths.at(column));
}

void FileSystemWidget::setTitle()
{
    m_optionWidget->setTitle();
    m_titleShown = true;
}

// The option bar is operable only when the folder is outside the public area and the search box is
// empty. Call this after either of the two has changed.
void FileSystemWidget::updateOperable()
{
    if (m_tableView->isCurrentDirPublic() || !m_optionWidget->searchBox()->GetCurrText().isEmpty())
        m_optionWidget->setInoperable();
    else
        m_optionWidget->setOperable();
}

// Decides by the flag that came with the signal and does not look at the search text, because the
// search box is cleared at the end: a newly opened folder starts without a filter.
void FileSystemWidget::slotCurrentDirChanged(QString curdir, bool bPublic)
{
    m_traceWidget->setPath(curdir);
    if (bPublic)
        m_optionWidget->setInoperable();
    else
        m_optionWidget->setOperable();
    m_optionWidget->clearFilterEdit();
}

// With nothing ticked the breadcrumb shows how many rows there are; with a positive count it shows
// the ticked ones. The delete button follows the same split.
void FileSystemWidget::slotSelectedCountChanged(int count)
{
    if (count <= 0) {
        m_traceWidget->setNoneSelected(m_tableView->itemCount());
        m_optionWidget->setDeleteBtnEnabledHidden(false);
        return;
    }
    m_traceWidget->onSelectedCountChanged(count);
    m_optionWidget->setDeleteBtnEnabledHidden(true);
}

// Carries typed text from the search box to the table; onModelFilterChanged covers the opposite
// direction. Both re-evaluate the buttons, as a filter makes the page inoperable.
void FileSystemWidget::slotFilterChanged(QString filter)
{
    m_tableView->filter(filter);
    updateOperable();
}

// The model can be shown by several tables, so a filter set through another one must also appear
// in this search box.
void FileSystemWidget::onModelFilterChanged(QString filter)
{
    m_optionWidget->searchBox()->SetCurrText(filter);
    updateOperable();
}

// Serves both the delete button and the delete key. With nothing ticked, no question is asked.
void FileSystemWidget::slotDeleteSelectedFiles()
{
    QVector<const FileItem *> items;
    m_tableView->getSelectedItems(items);
    // Paths, not records: a listing may replace the records while the box is open.
    QVector<QPair<QString, bool>> entries;
    for (const FileItem *item : qAsConst(items))
        entries.append({item->getPath(), item->isFolder()});
    if (!entries.isEmpty())
        confirmDeletion(entries);
}

// Deletes the row that was clicked, whatever else is ticked. A row without a record is ignored.
void FileSystemWidget::slotDeleteRow(int row)
{
    if (const FileItem *item = m_tableView->getFile(row))
        confirmDeletion({{item->getPath(), item->isFolder()}});
}

// Returns without waiting for the answer; the requests are sent from the callback. It therefore
// holds its own copy of the entries and uses nothing of this widget directly.
void FileSystemWidget::confirmDeletion(const QVector<QPair<QString, bool>> &entries)
{
    QWidget *host = window();
    // The corners are inclusive, so this leaves a margin of 5 pixels on each side: in a window
    // 1000 wide the mask runs from 5 to 994, which is 990 pixels.
    const QRect mask(QPoint(5, 5), QPoint(host->width() - 6, host->height() - 6));
    // The helper dies with this page, possibly while the question is still open. The guarded
    // pointer is then null and the confirmation does nothing.
    QPointer<FileSystemHttpHelper> http = m_http;
    const auto confirmed = [http, entries] {
        if (!http)
            return;
        // Added, not assigned, and before the first request goes out: confirming 3 entries while 2
        // are pending gives 5.
        http->pendingDeleteCount += entries.size();
        for (const auto &entry : entries) {
            // Folders and files are deleted by different requests, which is why each path travels
            // with its folder flag.
            if (entry.second)
                http->delDir(entry.first);
            else
                http->delFile(entry.first);
        }
    };
    CustomMsgBox::InformationWithShow(
        host, text("IDS_TIP"), text("IDS_DELETE_FILE_CONFIRM_TIP"), confirmed, {},
        CustomMsgBox::ConfirmBtn | CustomMsgBox::CancelBtn, QString(), QString(), mask);
}

// The dialog is shown without blocking and deletes itself on close. Its validator is its child and
// goes with it; the name arrives in slotCreateNew.
void FileSystemWidget::slotCreateNewBtnClicked()
{
    auto *dialog = new CustomInputDlg(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(text("IDS_CREATE_NEW_DIR"));
    // Chinese characters, letters and digits only.
    dialog->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[\\x{4e00}-\\x{9fa5}A-Za-z0-9]+$")), dialog));
    connect(dialog, &CustomInputDlg::ok, this, &FileSystemWidget::slotCreateNew);
    dialog->show();
}

// The target is the folder shown when the name is confirmed. Path and name are simply joined, so
// the path must end in a slash: "/docs/" and "Unit1" give "/docs/Unit1".
void FileSystemWidget::slotCreateNew(QString newDirName)
{
    const QString folder = m_tableView->curPath();
    if (folder.isEmpty())
        return;
    m_http->createDir(folder + newDirName);
}

void FileSystemWidget::onCreateDirReply(QSharedPointer<FSCreateDirResponse> resp)
{
    if (resp->code == 0)
        m_tableView->refresh();
    else
        HttpErrorHandler::handleError(resp->code, this, QString());
}

void FileSystemWidget::slotUpload()
{
    QFileDialog *dialog = createFileChooser(this);
    // With this widget as context, the connection ends when the page is destroyed, so the callback
    // cannot run on a dead page. The directory is remembered for the next time once files were
    // chosen.
    connect(dialog, &QFileDialog::filesSelected, this, [this, dialog](const QStringList &files) {
        if (!files.isEmpty())
            showUploadWindow(files);
        GlobalConfig::GetInstance()->SetUploadOpenHistory(dialog->directory().absolutePath());
    });
    dialog->show();
}

// Files go to the folder shown at this moment; changing folder later does not redirect them.
// Raising and activating matter when the list is already open behind something else.
void FileSystemWidget::showUploadWindow(const QStringList &localPaths)
{
    m_uploadWidget->addFiles(m_tableView->curPath(), localPaths);
    m_uploadWidget->show();
    m_uploadWidget->raise();
    m_uploadWidget->activateWindow();
}

void FileSystemWidget::slotUploadFinished()
{
    m_tableView->refresh();
}

// Only drags that carry a URI list are accepted; for others no drop event follows.
void FileSystemWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileSystemWidget::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    // Accepted before the check for the public area, so a refused drop also counts as handled and
    // the toast tells the user why nothing was uploaded.
    event->acceptProposedAction();
    // The public area is read-only.
    if (m_tableView->isCurrentDirPublic()) {
        ToastWidget::Display(this, text("IDS_PUBLIC_FILE_CANNOT_OPERATE"), 3000);
        return;
    }
    QStringList paths;
    for (const QUrl &url : urls)
        paths << url.toLocalFile();
    showUploadWindow(paths);
}

} // namespace LS
