#pragma once

// What the classroom event tests share: a live classroom window entered through the room
// fixture, and the boxes and toasts it shows.

#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/CustomMsgBox.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/ToastWidget.h"
#include "RoomFixture.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <string>

namespace LS {
namespace Test {

inline CourseInfo liveCourse()
{
    CourseInfo course;
    course.course_id = QLatin1String(kDemoLive.id);
    course.room_id = kDemoLive.room;
    course.host_uid = kDemoTeacher.uid;
    course.course_name = QStringLiteral("数学：分数的加减");
    return course;
}

// A live classroom window that receives the room the fixture enters next.
inline ClassroomWindow *openLiveWindow(const CourseInfo &course = liveCourse())
{
    auto *window = new ClassroomWindow(ClassModeLive, nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->UpdateCourseInfo(course);
    return window;
}

inline void closeWindow(QPointer<ClassroomWindow> window)
{
    if (window)
        window->close();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 5000);
}

inline std::string wire(const BaseCmd &cmd)
{
    return ConvertSyncCmdToJson(&cmd).toStdString();
}

inline QStringList toastTexts(QWidget *parent)
{
    QStringList texts;
    for (ToastWidget *toast : parent->findChildren<ToastWidget *>()) {
        if (auto *label = toast->findChild<QLabel *>(QStringLiteral("ToastWidgetLabel")))
            texts << label->text();
    }
    return texts;
}

// The text of the open message box over the window, empty without one.
inline QString boxText(QWidget *window)
{
    for (CustomMsgBox *box : window->findChildren<CustomMsgBox *>()) {
        if (box->isVisible())
            return box->findChild<QLabel *>(QStringLiteral("CustomMsgBoxContentLabel"))->text();
    }
    return QString();
}

inline bool confirmBox(QWidget *window)
{
    for (CustomMsgBox *box : window->findChildren<CustomMsgBox *>()) {
        if (box->isVisible()) {
            box->findChild<QPushButton *>(QStringLiteral("CommonBtn1"))->click();
            return true;
        }
    }
    return false;
}

} // namespace Test
} // namespace LS
