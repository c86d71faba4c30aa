#pragma once

#include <QModelIndex>
#include <QTableView>
#include <QVector>

namespace LS {

class CommonLoadingView;
class FileItem;
class FileSystemTableDelegate;
class FileSystemTableDragDelegate;
class FileSystemTableHeaderView;
class FileSystemTableModel;
class FileSystemTableMsgWidget;
class FileSystemToolTip;
class NetStatusListener;

// One folder of the cloud drive as a table. Every instance shows the one folder model,
// so all tables show the same folder, filter and ticks.
class FileSystemTableView : public QTableView
{
    Q_OBJECT
public:
    explicit FileSystemTableView(QWidget *parent = nullptr);
    ~FileSystemTableView() override;

    void setModel(QAbstractItemModel *model) override;
    using QTableView::update;

    // Lists the shown folder again.
    void refresh();
    // Lists a folder; an empty path is the root.
    void update(const QString &path, bool isPublic);
    void updateWithNullFilter(const QString &path);
    void filter(const QString &text);

    QString curPath() const;
    FileItem *getFile(int row);
    void updateFile(FileItem *item);
    void getSelectedItems(QVector<const FileItem *> &items);
    int itemCount() const;
    bool isCurrentDirPublic() const;

    void setMsgWidgetRect(const QRect &rect);
    void setElidedTextWidth(int width);
    void setCheckColHidden(bool hidden);
    // Widens the size column, where it is narrower, to the widest size the table can show; the
    // creation time column gives up that width.
    void fitSizeColumn();
    void showMsg(bool netError);
    void showLoadingView();

    FileSystemTableModel *fileModel() const { return m_model; }
    FileSystemTableHeaderView *header() const { return m_header; }
    FileSystemTableDelegate *delegate() const { return m_delegate; }
    FileSystemTableMsgWidget *msgWidget() const { return m_msgWidget; }
    FileSystemToolTip *toolTip() const { return m_toolTip; }
    FileSystemTableDragDelegate *dragDelegate() const { return m_dragDelegate; }
    CommonLoadingView *loadingView() const { return m_loadingView; }

signals:
    void currentDirChanged(QString curdir, bool bPublic);
    void selectedCountChanged(int count);
    void signalModelReset();
    void mouseMove(QPoint p);
    void deleteKeyPressed();
    void deleteRowClicked(int row);
    void rowClicked(QModelIndex index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;

private slots:
    void slotCheckAll(int state);
    void slotShowToolTip(QModelIndex index);
    void slotDataChanged();
    void slotDoubleClickItem(QModelIndex index);
    void slotCurrentDirChanged();
    void slotNetError();
    void onPublicFileCheckBoxClicked();

private:
    void createConnections();
    bool handleKeyPressEvent(int key);
    void ensureCursorIndexAt(const QPoint &point);
    void setHoverRow(int row);
    void showTransFailedMsg(const QModelIndex &index);
    void hideToolTip();
    void uncheckAll();
    FileSystemTableMsgWidget *ensureMsgWidget();

    FileSystemTableModel *m_model = nullptr;
    FileSystemTableHeaderView *m_header = nullptr;
    FileSystemTableDelegate *m_delegate = nullptr;
    FileSystemToolTip *m_toolTip = nullptr;
    FileSystemTableMsgWidget *m_msgWidget = nullptr;
    NetStatusListener *m_netListener = nullptr;
    FileSystemTableDragDelegate *m_dragDelegate = nullptr;
    CommonLoadingView *m_loadingView = nullptr;
};

} // namespace LS
