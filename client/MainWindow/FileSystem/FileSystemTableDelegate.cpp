/*
 * Draws a file row's controls straight onto the table's cells, over what the base class paints,
 * and borrows their look from hidden widgets through the style. Painting and mouse handling share
 * checkRect and getDeleteOptionBtnRect, so a press is tested against the place where the control
 * was drawn. A press becomes a signal or a CheckedRole write to the model, whose change signal
 * repaints the row. The busy state is the exception: it puts a real widget in the cell, and these
 * widgets share one counted movie.
 */
#include "FileSystemTableDelegate.h"

#include "FileSystemMovie.h"
#include "FileSystemTableModel.h"
#include "FileSystemTableView.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace LS {
namespace {

// Holds the state animation in a row's state cell; the animation runs while any
// holder is there.
class MovieHolder : public QWidget
{
public:
    // QLabel does not take ownership of the movie, so one movie can feed many labels. The count
    // raised here is given back in the destructor.
    MovieHolder(FileSystemMovie *movie, QWidget *parent) : QWidget(parent), m_movie(movie)
    {
        setFixedSize(20, 42);
        auto *label = new QLabel(this);
        label->setFixedSize(20, 20);
        label->setMovie(movie);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(label, 0, Qt::AlignLeft | Qt::AlignVCenter);
        movie->increaseRefCount();
    }
    ~MovieHolder() override
    {
        if (m_movie)
            m_movie->decreaseRefCount();
    }

private:
    // The movie belongs to the delegate's parent and may be destroyed before this holder; the
    // pointer is null by then.
    QPointer<FileSystemMovie> m_movie;
};

bool isBusy(const QModelIndex &index)
{
    return index.data(FileSystemTableModel::TransStatusRole).toInt() == 1 ||
           index.data(FileSystemTableModel::UploadStatusRole).toInt() == 1;
}

} // namespace

// With a parent that is not a FileSystemTableView, m_view is null, and neither the animation nor
// the delete button appears. The three hidden widgets have no parent, so the destructor must
// delete them; the movie has one.
FileSystemTableDelegate::FileSystemTableDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_view(qobject_cast<FileSystemTableView *>(parent))
    , m_checkBox(new QCheckBox)
    , m_errorBtn(new QPushButton)
    , m_deleteBtn(new QPushButton)
{
    m_checkBox->setFixedSize(12, 12);
    m_checkBox->setObjectName(QStringLiteral("CommonCheckBox"));
    m_errorBtn->setFixedSize(18, 18);
    m_errorBtn->setObjectName(QStringLiteral("FileSystemTableView_transErrIcon"));
    m_deleteBtn->setFixedSize(18, 18);
    m_deleteBtn->setObjectName(QStringLiteral("FileSystemTableView_optDelete"));
    m_movie = new FileSystemMovie(QStringLiteral(":/Image/Content/Filesystem/file_transing.gif"),
                                  QByteArrayLiteral("gif"), parent);
    m_movie->setScaledSize(QSize(20, 20));
}

FileSystemTableDelegate::~FileSystemTableDelegate()
{
    delete m_checkBox;
    delete m_errorBtn;
    delete m_deleteBtn;
}

void FileSystemTableDelegate::paint(QPainter *painter,
                                    const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    // No focus frame, ever.
    QStyleOptionViewItem cell = option;
    cell.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, cell, index);

    if (index.column() == FileSystemTableModel::ColumnStatusMark)
        paintFileStatusIcon(painter, option, index);
    else if (index.column() == FileSystemTableModel::ColumnCheck && m_showCheckBox)
        paintCheckBox(painter, option, index);

    const auto *model = qobject_cast<const FileSystemTableModel *>(index.model());
    if (model && model->hoverRow() == index.row() && !model->isCurrentDirPublic() &&
        !index.data(FileSystemTableModel::PublicRole).toBool())
        paintOptions(painter, index);
}

FileSystemMovie *FileSystemTableDelegate::movie() const
{
    return m_movie;
}

// A cell at left 0, top 42 and height 42 gives x 20 and y 42 + 21 - 6 = 57, which centres the
// 12-pixel box in the row.
QRect FileSystemTableDelegate::checkRect(const QRect &cell)
{
    return QRect(cell.left() + 20, cell.top() + cell.height() / 2 - 6, 12, 12);
}

void FileSystemTableDelegate::paintCheckBox(QPainter *painter,
                                            const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    // A widget that is not shown has not been polished yet, so its style sheet has to be applied
    // by hand first.
    m_checkBox->ensurePolished();
    QStyleOptionButton box;
    box.initFrom(m_checkBox);
    box.rect = checkRect(option.rect);
    box.state = QStyle::State_Enabled |
                (index.data(FileSystemTableModel::CheckedRole).toBool() ? QStyle::State_On
                                                                        : QStyle::State_Off);
    m_checkBox->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, m_checkBox);
}

void FileSystemTableDelegate::paintFileStatusIcon(QPainter *painter,
                                                  const QStyleOptionViewItem &option,
                                                  const QModelIndex &index) const
{
    // Busy wins over failed: while either job runs, the animation shows and no error mark is
    // drawn.
    if (isBusy(index)) {
        setStatusIconMovieLabel(index);
        return;
    }
    // Removing the holder deletes it, and so lets go of the animation.
    if (m_view && m_view->indexWidget(index))
        m_view->setIndexWidget(index, nullptr);
    if (index.data(FileSystemTableModel::TransStatusRole).toInt() != 3)
        return;
    const QRect cell = option.rect;
    // QRect::right() is left + width - 1. A 30-pixel cell at left 100 has right 129, so the mark
    // starts at 110 and ends two pixels short of the edge.
    drawButton(painter, m_errorBtn,
               QRect(cell.right() - 1 - 18, cell.top() + (cell.height() - 18) / 2, 18, 18));
}

// Painting comes here again and again while a row is busy. The indexWidget test keeps it to one
// holder, and so one count, per cell; the view owns the holder.
void FileSystemTableDelegate::setStatusIconMovieLabel(const QModelIndex &index) const
{
    if (!m_view || !index.isValid() || m_view->indexWidget(index) || !m_movie)
        return;
    m_view->setIndexWidget(index, new MovieHolder(m_movie, m_view));
}

void FileSystemTableDelegate::paintOptions(QPainter *painter, const QModelIndex &index) const
{
    // The rectangle comes from the operation column, not from the cell being painted, so the
    // button has the same place whichever cell of the hovered row asks.
    const QRect rect = getDeleteOptionBtnRect(index);
    if (!rect.isEmpty())
        drawButton(painter, m_deleteBtn, rect);
}

void FileSystemTableDelegate::drawButton(QPainter *painter,
                                         QPushButton *button,
                                         const QRect &rect) const
{
    button->ensurePolished();
    QStyleOptionButton opt;
    // initFrom copies the hidden button's own rectangle and state, so both must be set after it.
    opt.initFrom(button);
    opt.rect = rect;
    opt.state = QStyle::State_Enabled;
    button->style()->drawControl(QStyle::CE_PushButton, &opt, painter, button);
}

// An empty rectangle means no button: paintOptions draws nothing and contains() in editorEvent is
// false. Otherwise a cell at x 600, 60 wide, puts the 18-pixel button at 600 + 30 - 9 = 621.
QRect FileSystemTableDelegate::getDeleteOptionBtnRect(const QModelIndex &index) const
{
    if (!m_view || index.data(FileSystemTableModel::PublicRole).toBool())
        return QRect();
    const QRect cell =
        m_view->visualRect(index.sibling(index.row(), FileSystemTableModel::ColumnOperation));
    return QRect(cell.x() + cell.width() / 2 - 9, cell.y() + cell.height() / 2 - 9, 18, 18);
}

bool FileSystemTableDelegate::editorEvent(QEvent *event,
                                          QAbstractItemModel *model,
                                          const QStyleOptionViewItem &option,
                                          const QModelIndex &index)
{
    const int column = index.column();
    if (event->type() == QEvent::MouseButtonPress) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
        if (column == FileSystemTableModel::ColumnOperation &&
            getDeleteOptionBtnRect(index).contains(pos)) {
            emit deleteRowClicked(index.row());
        } else if (column == FileSystemTableModel::ColumnCheck &&
                   checkRect(option.rect).contains(pos)) {
            // The refusal of public rows sits here; the model's setData does not test for them.
            if (index.data(FileSystemTableModel::PublicRole).toBool())
                emit publicFileClicked();
            else
                model->setData(index, !index.data(FileSystemTableModel::CheckedRole).toBool(),
                               FileSystemTableModel::CheckedRole);
        }
    } else if (event->type() == QEvent::MouseButtonRelease &&
               column >= FileSystemTableModel::ColumnName &&
               column <= FileSystemTableModel::ColumnCreateTime) {
        // The range follows the enum's order, so reordering the columns changes which cells report
        // a row click.
        emit rowClicked(index);
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace LS
