#pragma once

#include "Common/MaskLayerDlg.h"

namespace LS {

// The chooser of a course's main courseware from the cloud drive; one instance
// per main window. For now the hidden dialog alone; the drive page comes with it.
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

signals:
    void signal_fileSelected(QString ownerId, QString net_path, bool isPublic);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    explicit CourseMateWidget(QWidget *parent);

    QString m_ownerId;
};

} // namespace LS
