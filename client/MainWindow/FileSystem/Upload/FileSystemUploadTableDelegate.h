#pragma once

#include <QStyledItemDelegate>

class QProgressBar;
class QPushButton;

namespace LS {

// Paints the upload list's progress bars and row buttons and turns a press on a button
// into a deletion or a retry.
class FileSystemUploadTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit FileSystemUploadTableDelegate(QObject *parent = nullptr);
    ~FileSystemUploadTableDelegate() override;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool editorEvent(QEvent *event,
                     QAbstractItemModel *model,
                     const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    static QString getBtnText(int option);

signals:
    void signalDeleteBtnClicked(int row);
    void signalRetryBtnClicked(int row);

private:
    // Never shown: they lend their style-sheet look to what is painted.
    QProgressBar *m_bar = nullptr;
    QPushButton *m_button = nullptr;
};

} // namespace LS
