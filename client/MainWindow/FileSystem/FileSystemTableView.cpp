/*
 * Shows the shared folder model as a table and turns mouse, keyboard and drag events into calls on
 * it. Requests to list a folder go through update() or a double click to the model's enterPath,
 * and the model answers with signals. Its pathChanged is relayed as currentDirChanged, whose slot
 * clears the check-all box, scrolls to the top, picks the message and hides the loading view;
 * netError shows the error message and starts the network listener. Pointer moves set the hover
 * row, which is stored in the model, and choose between two kinds of tool tip.
 */
#include "FileSystemTableView.h"

#include "FileItem.h"
#include "FileSystemTableDelegate.h"
#include "FileSystemTableDragDelegate.h"
#include "FileSystemTableHeaderView.h"
#include "FileSystemTableModel.h"
#include "FileSystemTableMsgWidget.h"
#include "FileSystemToolTip.h"
#include "GlobalFileSystemModel.h"

#include "ClassroomWindow/Canvas/PPT/CommonLoadingView.h"
#include "Common/ToastWidget.h"
#include "MainWindow/TokenKeeper/NetStatusListener.h"

#include "Base/LocaleText.h"

#include <QCheckBox>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

namespace LS {
namespace {

constexpr int kLoadingSize = 40;

} // namespace

FileSystemTableView::FileSystemTableView(QWidget *parent) : QTableView(parent)
{
    // The callback lists the current folder again; slotNetError calls listen() each time a listing
    // fails.
    m_netListener = new NetStatusListener([this] { refresh(); }, this);
    m_dragDelegate = new FileSystemTableDragDelegate(this);
    if (model() != GlobalFileSystemModel::getInstance())
        setModel(GlobalFileSystemModel::getInstance());
    setObjectName(QStringLiteral("FileSystemTableView"));
    m_delegate = new FileSystemTableDelegate(this);
    setItemDelegate(m_delegate);
    // The header sections exist only once a model with columns is set, so setModel has to run
    // before the widths below are applied. The view takes ownership of the header.
    m_header = new FileSystemTableHeaderView(this);
    setHorizontalHeader(m_header);

    // One width for each column from 0 to 5. The operation column has no entry, because it
    // stretches over whatever is left, so a new column before it needs a width here too.
    const int widths[] = {56, 400, 80, 20, 100, 150};
    for (int column = 0; column < FileSystemTableModel::ColumnOperation; ++column) {
        m_header->setSectionResizeMode(column, column == FileSystemTableModel::ColumnStatusMark
                                                   ? QHeaderView::Interactive
                                                   : QHeaderView::Fixed);
        setColumnWidth(column, widths[column]);
    }
    m_header->setSectionResizeMode(FileSystemTableModel::ColumnOperation, QHeaderView::Stretch);

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(42);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // A top-level pop-up: it reaches beyond the table.
    m_toolTip = new FileSystemToolTip;
    m_toolTip->hide();

    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // Without tracking, move events arrive only while a button is down, and neither the hover row
    // nor the entered signal would follow a free pointer.
    setMouseTracking(true);
    setWordWrap(false);
    // Connects to the header and both delegates, so they must exist by now.
    createConnections();
    // Drag and drop events of an item view are delivered to its viewport, so the filter goes there
    // and not on the table itself.
    viewport()->installEventFilter(m_dragDelegate);

    m_loadingView = new CommonLoadingView(this);
    m_loadingView->setFixedSize(kLoadingSize, kLoadingSize);
    m_loadingView->hide();
}

FileSystemTableView::~FileSystemTableView()
{
    // The pop-up was created without a parent, so Qt does not delete it along with the table.
    delete m_toolTip;
}

// Qt creates a new selection model on each change of model and leaves the old one alive, hence the
// delete here. The old model is disconnected first, so that setting the same model twice does not
// run the slots twice. A model of another type is shown but leaves m_model null, and the methods
// that go through m_model need it set.
void FileSystemTableView::setModel(QAbstractItemModel *model)
{
    // The shared model keeps its own selection model for the other tables.
    if (this->model() && this->model() != GlobalFileSystemModel::getInstance())
        delete selectionModel();
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = qobject_cast<FileSystemTableModel *>(model);
    QTableView::setModel(model);
    if (!m_model)
        return;
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_model->sortByTime();
        emit signalModelReset();
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this, &FileSystemTableView::slotDataChanged);
    connect(m_model, &FileSystemTableModel::pathChanged, this,
            &FileSystemTableView::currentDirChanged);
    connect(m_model, &FileSystemTableModel::netError, this, &FileSystemTableView::slotNetError);
    connect(m_model, &FileSystemTableModel::beginCdDir, this,
            &FileSystemTableView::showLoadingView);
}

void FileSystemTableView::createConnections()
{
    // The box emits clicked for the user's clicks but not for setChecked, so uncheckAll and
    // slotDataChanged can change the box without touching the rows.
    connect(m_header->checkAllBox(), &QCheckBox::clicked, this,
            [this](bool checked) { slotCheckAll(checked ? 1 : 0); });
    connect(this, &QAbstractItemView::entered, this, &FileSystemTableView::slotShowToolTip);
    connect(this, &QAbstractItemView::doubleClicked, this,
            &FileSystemTableView::slotDoubleClickItem);
    connect(this, &FileSystemTableView::currentDirChanged, this,
            &FileSystemTableView::slotCurrentDirChanged);
    connect(m_delegate, &FileSystemTableDelegate::deleteRowClicked, this,
            &FileSystemTableView::deleteRowClicked);
    connect(m_delegate, &FileSystemTableDelegate::rowClicked, this,
            &FileSystemTableView::rowClicked);
    connect(m_delegate, &FileSystemTableDelegate::publicFileClicked, this,
            &FileSystemTableView::onPublicFileCheckBoxClicked);
    connect(m_dragDelegate, &TableDragDelegate::dragDone, this, &FileSystemTableView::refresh);
    connect(m_dragDelegate, &TableDragDelegate::dragFailed, this,
            [this] { ToastWidget::Display(viewport(), text("IDS_MOVE_FILE_NET_ERROR"), 3000); });
    // The row under a still pointer changes as the table scrolls.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { ensureCursorIndexAt(viewport()->mapFromGlobal(QCursor::pos())); });
}

void FileSystemTableView::refresh()
{
    update(m_model->currentPath(), m_model->isCurrentDirPublic());
    uncheckAll();
}

void FileSystemTableView::update(const QString &path, bool isPublic)
{
    if (path.isEmpty())
        m_model->enterPath(QStringLiteral("/"), false);
    else
        m_model->enterPath(path, isPublic);
}

// The root is always listed as not public; any other path keeps the public flag of the folder
// shown now. The path should therefore lie in the same area as that folder.
void FileSystemTableView::updateWithNullFilter(const QString &path)
{
    m_model->setFilter(QString());
    update(path, path == QLatin1String("/") ? false : m_model->isCurrentDirPublic());
}

void FileSystemTableView::filter(const QString &text)
{
    // Ticks are cleared while the old filter is still in force, before the set of rows changes.
    m_model->onCheckAllStateChanged(0);
    m_model->setFilter(text);
}

QString FileSystemTableView::curPath() const
{
    return m_model->currentPath();
}

FileItem *FileSystemTableView::getFile(int row)
{
    return m_model->getFile(row);
}

void FileSystemTableView::updateFile(FileItem *item)
{
    m_model->updateItem(item);
}

void FileSystemTableView::getSelectedItems(QVector<const FileItem *> &items)
{
    m_model->getSelectedItems(items);
}

int FileSystemTableView::itemCount() const
{
    return m_model->rowCount();
}

bool FileSystemTableView::isCurrentDirPublic() const
{
    return m_model->isCurrentDirPublic();
}

// Created on first use, by setMsgWidgetRect or showMsg, whichever comes first. Until then
// msgWidget() returns null. It starts hidden, so that setting its place does not make it appear.
FileSystemTableMsgWidget *FileSystemTableView::ensureMsgWidget()
{
    if (!m_msgWidget) {
        m_msgWidget = new FileSystemTableMsgWidget(this);
        m_msgWidget->hide();
    }
    return m_msgWidget;
}

void FileSystemTableView::setMsgWidgetRect(const QRect &rect)
{
    ensureMsgWidget()->setGeometry(rect);
}

void FileSystemTableView::fitSizeColumn()
{
    // The style sheet sets the table's font.
    ensurePolished();
    // A size has at most four digits before the point: each unit ends at 1024 of it.
    int widest = 0;
    // The passes measure the texts for 2^20, 2^30 and 2^40 bytes. The last of these does not fit
    // in 32 bits, hence the long long.
    long long size = 1024LL * 1024;
    for (int unit = 0; unit < 3; ++unit, size *= 1024) {
        const QString text = FileItem::transFileSizeUnit(size, FileItem::FILE_TYPE_OTHER);
        widest = qMax(widest, fontMetrics().horizontalAdvance(text));
    }
    // The style leaves a margin on either side of a cell's text.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // With the size column at 100, a widest text of 104 and a margin of 3, extra is 104 + 6 - 100
    // = 10: the size column grows to 110 and the time column shrinks from 150 to 140. A second
    // call then finds extra at 0 and changes nothing.
    const int extra = widest + 2 * margin - columnWidth(FileSystemTableModel::ColumnSize);
    if (extra <= 0)
        return;
    // The time column, wider than its dates, gives the room, so the table keeps its width.
    setColumnWidth(FileSystemTableModel::ColumnSize,
                   columnWidth(FileSystemTableModel::ColumnSize) + extra);
    setColumnWidth(FileSystemTableModel::ColumnCreateTime,
                   columnWidth(FileSystemTableModel::ColumnCreateTime) - extra);
}

void FileSystemTableView::setElidedTextWidth(int width)
{
    if (width > 0)
        m_model->setElidedTextWidth(width);
}

// Works one way only: false does nothing, so a hidden check column cannot be brought back through
// this call. The column keeps 20 pixels as a left margin.
void FileSystemTableView::setCheckColHidden(bool hidden)
{
    if (!hidden)
        return;
    m_delegate->hideCheckBox();
    m_header->checkAllContainer()->hide();
    setColumnWidth(FileSystemTableModel::ColumnCheck, 20);
}

// A network error is shown even over rows already listed. Without an error the row count decides,
// so the model must hold its new rows before this is called.
void FileSystemTableView::showMsg(bool netError)
{
    FileSystemTableMsgWidget *msg = ensureMsgWidget();
    if (netError) {
        msg->showNetErrorMsg();
    } else if (m_model->rowCount() > 0) {
        msg->hide();
        return;
    } else {
        msg->showEmptyMsg();
    }
    msg->show();
    msg->raise();
}

void FileSystemTableView::showLoadingView()
{
    // The loading view is a child of the table, so the viewport's place inside the table is added
    // to leave the header out of the centring. For a viewport at (0, 30) of 800 by 400, the
    // 40-pixel view goes to (380, 210).
    const QRect area = viewport()->geometry();
    m_loadingView->move(area.x() + (area.width() - kLoadingSize) / 2,
                        area.y() + (area.height() - kLoadingSize) / 2);
    m_loadingView->show();
    m_loadingView->raise();
}

void FileSystemTableView::mousePressEvent(QMouseEvent *event)
{
    // The right button changes nothing.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void FileSystemTableView::mouseMoveEvent(QMouseEvent *event)
{
    // Runs before the base class, which emits entered when the pointer reaches a new cell. A
    // pop-up left from the old cell is thus hidden before slotShowToolTip may show one for the new
    // cell.
    ensureCursorIndexAt(event->pos());
    QTableView::mouseMoveEvent(event);
    emit mouseMove(event->pos());
}

void FileSystemTableView::keyPressEvent(QKeyEvent *event)
{
    if (handleKeyPressEvent(event->key())) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool FileSystemTableView::handleKeyPressEvent(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // One selected row gives one index per column, seven in all; any other number means there
        // is no single row to open. The key counts as handled either way and does not reach the
        // base class.
        const QModelIndexList selected = selectionModel()->selectedIndexes();
        if (selected.size() != FileSystemTableModel::ColumnCount)
            return true;
        const FileItem *item = getFile(selected.first().row());
        if (item && item->isFolder())
            update(item->getPath(), item->isPublic());
        return true;
    }
    case Qt::Key_Delete:
        emit deleteKeyPressed();
        return true;
    default:
        return false;
    }
}

void FileSystemTableView::leaveEvent(QEvent *event)
{
    setHoverRow(-1);
    hideToolTip();
    QTableView::leaveEvent(event);
}

// Repaints just the two rows concerned: a move from row 2 to row 5 redraws 2 and 5, and a move
// from -1 to 5 redraws only 5.
void FileSystemTableView::setHoverRow(int row)
{
    const int old = m_model->hoverRow();
    if (old == row)
        return;
    m_model->setHoverRow(row);
    // The background and the delete button follow the hover row.
    for (int changed : {old, row}) {
        if (changed >= 0)
            viewport()->update(
                QRect(0, rowViewportPosition(changed), viewport()->width(), rowHeight(changed)));
    }
}

// Takes a point in viewport coordinates. Called for mouse moves and also after scrolling, when no
// move event comes.
void FileSystemTableView::ensureCursorIndexAt(const QPoint &point)
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) {
        setHoverRow(-1);
        return;
    }
    setHoverRow(index.row());
    const int column = index.column();
    // Over the two status columns the pop-up is left to slotShowToolTip, which knows the row's
    // status.
    if (column != FileSystemTableModel::ColumnStatus &&
        column != FileSystemTableModel::ColumnStatusMark)
        hideToolTip();
    if (column == FileSystemTableModel::ColumnOperation &&
        m_delegate->getDeleteOptionBtnRect(index).contains(point)) {
        viewport()->setCursor(Qt::PointingHandCursor);
        QToolTip::showText(viewport()->mapToGlobal(point), text("IDS_DELETE"), this);
        return;
    }
    // Limited to this column because entered fires once per cell: hiding the text on every move
    // would also remove the full-name tip of an elided name, and nothing would show it again until
    // the pointer came back.
    if (column == FileSystemTableModel::ColumnOperation)
        QToolTip::hideText();
    viewport()->setCursor(Qt::ArrowCursor);
}

void FileSystemTableView::slotShowToolTip(QModelIndex index)
{
    // The full-name case returns early, since the end of the method hides Qt's own tool tip. The
    // failure pop-up is a separate widget, which hideText does not affect.
    switch (index.column()) {
    case FileSystemTableModel::ColumnName:
        if (index.data(FileSystemTableModel::ElidedRole).toBool()) {
            QToolTip::showText(QCursor::pos(),
                               index.data(FileSystemTableModel::NameRole).toString(), this);
            return;
        }
        break;
    case FileSystemTableModel::ColumnStatus:
    case FileSystemTableModel::ColumnStatusMark:
        if (index.data(FileSystemTableModel::TransStatusRole).toInt() == 3)
            showTransFailedMsg(index);
        else
            hideToolTip();
        break;
    default:
        break;
    }
    QToolTip::hideText();
}

void FileSystemTableView::showTransFailedMsg(const QModelIndex &index)
{
    const int code = index.data(FileSystemTableModel::TransResultCodeRole).toInt();
    const QString name = index.data(FileSystemTableModel::NameRole).toString();
    const QRect cell = visualRect(index);
    // Through the view, not its viewport: the pop-up's arrow then meets the row's middle.
    const QPoint corner = mapToGlobal(cell.topLeft());
    // In a row 42 pixels high the pop-up starts 84 + 8 = 92 above the corner. Its content is 286
    // high, so its middle lies 143 - 92 = 51 below the corner, which is the middle of the row when
    // the viewport begins 30 pixels down the view (30 + 21). Changes to the row height or the
    // pop-up's size need a new offset.
    m_toolTip->move(corner.x() + cell.width(), corner.y() - 2 * cell.height() - 8);
    m_toolTip->setTextWithTransResult(code, name);
    m_toolTip->show();
}

void FileSystemTableView::hideToolTip()
{
    if (m_toolTip->isVisible())
        m_toolTip->hide();
}

void FileSystemTableView::uncheckAll()
{
    m_header->checkAllBox()->setChecked(false);
}

void FileSystemTableView::slotCheckAll(int state)
{
    m_model->onCheckAllStateChanged(state);
}

void FileSystemTableView::slotDataChanged()
{
    // With five operable rows, three ticks leave the check-all box clear and the fifth tick sets
    // it.
    const int count = m_model->getSelectedItemCount();
    QCheckBox *box = m_header->checkAllBox();
    // Set without a click, so the rows are not ticked again.
    if (count == m_model->operableItemCount())
        box->setChecked(true);
    else
        box->setChecked(false);
    emit selectedCountChanged(count);
}

void FileSystemTableView::slotDoubleClickItem(QModelIndex index)
{
    if (index.column() == FileSystemTableModel::ColumnCheck)
        return;
    // The box and the filter are reset only if enterPath accepted the folder; otherwise the
    // present listing stays as the user left it.
    const FileItem *item = getFile(index.row());
    if (!item || !item->isFolder() || !m_model->enterPath(index))
        return;
    uncheckAll();
    m_model->setFilter(QString());
}

void FileSystemTableView::slotCurrentDirChanged()
{
    uncheckAll();
    scrollToTop();
    showMsg(false);
    m_loadingView->hide(200);
}

void FileSystemTableView::slotNetError()
{
    showMsg(true);
    m_loadingView->hide();
    m_netListener->listen();
}

void FileSystemTableView::onPublicFileCheckBoxClicked()
{
    ToastWidget::Display(this, text("IDS_PUBLIC_FILE_CANNOT_OPERATE"), 3000);
}

} // namespace LS
