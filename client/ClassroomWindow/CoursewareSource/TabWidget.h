#pragma once

#include "CoursewareSourceInfo.h"

#include <QIcon>
#include <QPushButton>

namespace LS {

class DownloadHelper;

// One tab of the source tab bar: the source's name and its two pictures, the checked one
// while the tab is checked or under the cursor.
class TabWidget : public QPushButton
{
    Q_OBJECT
public:
    TabWidget(const CoursewareSourceInfo &info, QWidget *parent);

    // The source's page with the user's identity and the course.
    QString url() const;
    const CoursewareSourceInfo &sourceInfo() const { return m_info; }
    QIcon checkedIcon() const { return m_checkedIcon; }
    QIcon normalIcon() const { return m_normalIcon; }

protected:
    void checkStateSet() override;
    void nextCheckState() override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private slots:
    void onDownloadIconFinsihed(QString filePath);

private:
    void downloadIcon();
    void showStateIcon();
    // Where a picture of the source is cached; empty for an address that is not fetched.
    static QString iconPath(const QString &address);

    CoursewareSourceInfo m_info;
    DownloadHelper *m_downloader = nullptr;
    QIcon m_checkedIcon;
    QIcon m_normalIcon;
};

} // namespace LS
