#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class QCheckBox;
class QPushButton;

namespace LS {

class FileSystemMovie;
class FileSystemTableView;

// Paints the file table's check boxes, state marks and the row's delete button, and
// turns presses on them into ticks and deletions.
class FileSystemTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit FileSystemTableDelegate(QObject *parent = nullptr);
    ~FileSystemTableDelegate() override;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool editorEvent(QEvent *event,
                     QAbstractItemModel *model,
                     const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    void hideCheckBox() { m_showCheckBox = false; }
    bool checkBoxShown() const { return m_showCheckBox; }
    QRect getDeleteOptionBtnRect(const QModelIndex &index) const;
    // Where a row's check box is drawn in its first cell.
    static QRect checkRect(const QRect &cell);
    FileSystemMovie *movie() const;

signals:
    void deleteRowClicked(int row);
    void rowClicked(QModelIndex index);
    void publicFileClicked();

private:
    void paintCheckBox(QPainter *painter,
                       const QStyleOptionViewItem &option,
                       const QModelIndex &index) const;
    void paintFileStatusIcon(QPainter *painter,
                             const QStyleOptionViewItem &option,
                             const QModelIndex &index) const;
    void paintOptions(QPainter *painter, const QModelIndex &index) const;
    void setStatusIconMovieLabel(const QModelIndex &index) const;
    void drawButton(QPainter *painter, QPushButton *button, const QRect &rect) const;

    FileSystemTableView *m_view = nullptr;
    // Never shown: they lend their style-sheet look to what is painted.
    QCheckBox *m_checkBox = nullptr;
    QPushButton *m_errorBtn = nullptr;
    QPushButton *m_deleteBtn = nullptr;
    QPointer<FileSystemMovie> m_movie;
    bool m_showCheckBox = true;
};

} // namespace LS
