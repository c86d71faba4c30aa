/*
 * Sets up a table of fixed geometry over the one shared upload model, with a delegate whose button
 * signals are wired straight to the model's remove and retry. The model must be set before the
 * columns are sized, as the header has no sections until then.
 */
#include "FileSystemUploadTableView.h"

#include "FileSystemUploadTableDelegate.h"
#include "FileSystemUploadTableModel.h"

#include <QHeaderView>
#include <QScrollBar>

namespace LS {

FileSystemUploadTableView::FileSystemUploadTableView(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("FileSystemUploadTableView"));
    FileSystemUploadTableModel *model = FileSystemUploadTableModel::getModelInstance();
    setModel(model);
    // A view does not take ownership of its item delegate, so the parent sees to its deletion.
    auto *delegate = new FileSystemUploadTableDelegate(this);
    setItemDelegate(delegate);

    const int widths[] = {30, 180, 160, 80, 194, 64};
    // widths needs an entry for each column up to ColumnCount; its six values add up to 708.
    for (int column = 0; column < FileSystemUploadTableModel::ColumnCount; ++column) {
        horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
        setColumnWidth(column, widths[column]);
    }
    horizontalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(50);
    verticalHeader()->hide();
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Mouse moves now reach the view with no button held.
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Queued: the row goes after the press that asked for it has been handled.
    connect(delegate, &FileSystemUploadTableDelegate::signalDeleteBtnClicked, model,
            &FileSystemUploadTableModel::remove, Qt::QueuedConnection);
    connect(delegate, &FileSystemUploadTableDelegate::signalRetryBtnClicked, model,
            &FileSystemUploadTableModel::retry, Qt::QueuedConnection);
    connect(model, &QAbstractItemModel::modelReset, this,
            [this] { verticalScrollBar()->setValue(0); });
}

} // namespace LS
