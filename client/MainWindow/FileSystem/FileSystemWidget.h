#pragma once

#include <QFrame>
#include <QSharedPointer>
#include <QVector>

namespace LS {

class FileSystemHttpHelper;
class FileSystemOptionWidget;
class FileSystemTableView;
class FileSystemTraceWidget;
class FileSystemUploadWidget;
struct FSCreateDirResponse;

// The cloud-drive page: the option bar, the breadcrumb with the row count, the file
// table and the upload list. It creates folders, deletes ticked items or one row,
// uploads chosen or dropped files and searches the folder by name.
class FileSystemWidget : public QFrame
{
    Q_OBJECT
public:
    explicit FileSystemWidget(QWidget *parent = nullptr);

    // Widths of the table's columns 0 to 5; further entries are ignored.
    void setViewColWidth(const QVector<int> &widths);
    // Shows the page's title, as the main window does.
    void setTitle();
    bool titleShown() const { return m_titleShown; }

    FileSystemOptionWidget *optionWidget() const { return m_optionWidget; }
    FileSystemTraceWidget *traceWidget() const { return m_traceWidget; }
    FileSystemTableView *tableView() const { return m_tableView; }
    FileSystemUploadWidget *uploadWidget() const { return m_uploadWidget; }
    FileSystemHttpHelper *httpHelper() const { return m_http; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void slotCurrentDirChanged(QString curdir, bool bPublic);
    void slotUpload();
    void slotUploadFinished();
    void slotCreateNew(QString newDirName);
    void slotCreateNewBtnClicked();
    void slotDeleteSelectedFiles();
    void slotDeleteRow(int row);
    void slotSelectedCountChanged(int count);
    void slotFilterChanged(QString filter);
    void onModelFilterChanged(QString filter);

private:
    void initUI();
    void createConnections();
    void onCreateDirReply(QSharedPointer<LS::FSCreateDirResponse> resp);
    // Asks before deleting; a confirmed batch adds to one still under way.
    void confirmDeletion(const QVector<QPair<QString, bool>> &entries);
    void updateOperable();
    void showUploadWindow(const QStringList &localPaths);

    FileSystemOptionWidget *m_optionWidget = nullptr;
    FileSystemTraceWidget *m_traceWidget = nullptr;
    FileSystemTableView *m_tableView = nullptr;
    FileSystemHttpHelper *m_http = nullptr;
    FileSystemUploadWidget *m_uploadWidget = nullptr;
    bool m_titleShown = false;
};

} // namespace LS
