#pragma once

#include "Common/ShadowDlg.h"

namespace LS {

class FileItem;

// The dialog from which a courseware is chosen in class: a file of the cloud drive or a
// web courseware of an extension source.
class CoursewareSourceWidget : public ShadowDlg
{
    Q_OBJECT
public:
    explicit CoursewareSourceWidget(QWidget *parent = nullptr);

public slots:
    void onOpenCoursewareSucceed();
    void onOpenCoursewareFailed();

signals:
    void fileSelected(const LS::FileItem *item);
    void webCoursewareSelected(QString url, QString name);
};

} // namespace LS
