/*
 * Draws two columns of the upload table by hand: a flat text button for what the row offers, and a
 * thin progress bar. Both are read from the model through OptionRole and ProgressRole at paint
 * time, so the delegate keeps no state per row. On a press, editorEvent reads the same OptionRole
 * and emits the row number; acting on it is left to whoever is connected to the signals.
 */
#include "FileSystemUploadTableDelegate.h"

#include "FileSystemUploadTableModel.h"

#include "Base/Locale.h"

#include <QEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionProgressBar>

namespace LS {

FileSystemUploadTableDelegate::FileSystemUploadTableDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_bar(new QProgressBar), m_button(new QPushButton)
{
    // The object names let a style sheet select these widgets. Neither has a parent, so the
    // destructor has to delete them.
    m_bar->setObjectName(QStringLiteral("FileSystemUploadTable_bar"));
    m_bar->setFixedSize(180, 6);
    m_button->setObjectName(QStringLiteral("FileSystemUploadTable_option"));
    m_button->setFlat(true);
    m_button->setFixedSize(24, 17);
}

FileSystemUploadTableDelegate::~FileSystemUploadTableDelegate()
{
    delete m_bar;
    delete m_button;
}

void FileSystemUploadTableDelegate::paint(QPainter *painter,
                                          const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QRect cell = option.rect;
    if (index.column() == FileSystemUploadTableModel::ColumnButton) {
        // A widget that was never shown is not polished yet; without this the first paint could
        // miss the style sheet's font and colours.
        m_button->ensurePolished();
        const int choice = index.data(FileSystemUploadTableModel::OptionRole).toInt();
        QStyleOptionButton button;
        button.initFrom(m_button);
        // Offsets are fixed from the top of the cell: the button covers pixels 15 to 31, so a row
        // must be at least 32 high to hold it.
        button.rect = QRect(cell.left(), cell.top() + 15, 24, 17);
        button.text = getBtnText(choice);
        button.features = QStyleOptionButton::Flat;
        // initFrom took the state of the hidden widget. The row's own state replaces it, so
        // Complete is drawn disabled and without hover.
        button.state = QStyle::State_None;
        if (choice != FileSystemUploadTableModel::Complete) {
            button.state |= QStyle::State_Enabled;
            if (option.state & QStyle::State_MouseOver)
                button.state |= QStyle::State_MouseOver;
        }
        // The painter is shared with the cells drawn next, so the button's font must not stay on
        // it.
        painter->save();
        painter->setFont(m_button->font());
        m_button->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_button);
        painter->restore();
    } else if (index.column() == FileSystemUploadTableModel::ColumnProgress) {
        m_bar->ensurePolished();
        QStyleOptionProgressBar bar;
        bar.initFrom(m_bar);
        bar.state = QStyle::State_Enabled;
        bar.rect = QRect(cell.left(), cell.top() + 19, 140, 6);
        bar.minimum = 0;
        bar.maximum = 100;
        bar.progress = index.data(FileSystemUploadTableModel::ProgressRole).toInt();
        bar.textVisible = false;
        m_bar->style()->drawControl(QStyle::CE_ProgressBar, &bar, painter, m_bar);
    }
}

bool FileSystemUploadTableDelegate::editorEvent(QEvent *event,
                                                QAbstractItemModel *model,
                                                const QStyleOptionViewItem &option,
                                                const QModelIndex &index)
{
    // A press anywhere in the cell counts, not just on the drawn button. Complete goes on to the
    // base class.
    if (event->type() == QEvent::MouseButtonPress &&
        index.column() == FileSystemUploadTableModel::ColumnButton) {
        switch (index.data(FileSystemUploadTableModel::OptionRole).toInt()) {
        case FileSystemUploadTableModel::Retry:
            emit signalRetryBtnClicked(index.row());
            return true;
        case FileSystemUploadTableModel::Delete:
            emit signalDeleteBtnClicked(index.row());
            return true;
        default:
            break;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QString FileSystemUploadTableDelegate::getBtnText(int option)
{
    const char *key = nullptr;
    switch (option) {
    case FileSystemUploadTableModel::Retry:
        key = "IDS_RETRY";
        break;
    case FileSystemUploadTableModel::Delete:
        key = "IDS_DELETE";
        break;
    case FileSystemUploadTableModel::Complete:
        key = "IDS_COMPLETE";
        break;
    default:
        return QString();
    }
    return Locale::GetInstance()->GetStringFromID(QLatin1String(key));
}

} // namespace LS
