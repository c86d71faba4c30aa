#pragma once

#include "Common/MaskLayerDlg.h"

#include <QModelIndex>

namespace LS {

class FileSystemWidget;

// The chooser of a course's main courseware from the cloud drive; one instance per
// main window. It accepts only files that can serve as main courseware.
class CourseMateWidget : public MaskLayerDlg
{
    Q_OBJECT
public:
    static CourseMateWidget *CreateInstance(QWidget *parent);
    static CourseMateWidget *GetInstance();
    static void DestroyInstance();

    void setOwnerCourseId(const QString &id) { m_ownerId = id; }
    // Lists the drive's current folder again.
    void Refresh();
    QString ownerId() const { return m_ownerId; }

    FileSystemWidget *drivePage() const { return m_drive; }

signals:
    void signal_fileSelected(QString ownerId, QString net_path, bool isPublic);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void slotFileSelected(const QModelIndex &index);
    void slotMouseMove(QPoint p);

private:
    explicit CourseMateWidget(QWidget *parent);

    QString m_ownerId;
    FileSystemWidget *m_drive = nullptr;
};

} // namespace LS
