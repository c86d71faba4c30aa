#pragma once

#include "Common/ShadowDlg.h"

#include <QPoint>
#include <QSharedPointer>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QRect;

namespace LS {

class ClassroomWindow;
class CourseDesktopWidgetBtm;
class CourseDesktopWidgetUpper;
class CourseInfoBoxWidget;
class CourseInfoObject;

// A small window for one course that slides in at the lower right of the desktop,
// says that the course is about to start or has started, and enters the class with
// one press on its lower strip. It fades out and goes when closed, when its class
// opens, when the course is deleted or over, or when its allied card goes.
class CourseDesktopWidget : public ShadowDlg
{
    Q_OBJECT
public:
    explicit CourseDesktopWidget(QSharedPointer<const CourseInfoObject> course,
                                 QWidget *parent = nullptr);

    void showOnDesktop();
    void setWaitingStatus();
    void setInClassStatus();
    // The pop-up goes with that card.
    void ally(const CourseInfoBoxWidget *card);

    // Where the pop-up slides in from and comes to rest on that desktop area.
    static QPoint slideStart(const QRect &available);
    static QPoint restingPosition(const QRect &available);

    CourseDesktopWidgetUpper *upper() const { return m_upper; }
    CourseDesktopWidgetBtm *bottom() const { return m_btm; }
    QPropertyAnimation *slideAnimation() const { return m_slideAni; }
    QPropertyAnimation *fadeAnimation() const { return m_fadeAni; }
    // The local file of the teacher's photo, empty without a photo address.
    QString photoPath() const { return m_photoPath; }

public slots:
    void startCloseAnimation();
    void slotPhotoDownloadFinished();
    void slotClassroomChanged(const LS::ClassroomWindow *wnd);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillContent(const QSharedPointer<const CourseInfoObject> &course);

    QSharedPointer<const CourseInfoObject> m_course;
    CourseDesktopWidgetUpper *m_upper = nullptr;
    CourseDesktopWidgetBtm *m_btm = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QPropertyAnimation *m_slideAni = nullptr;
    QPropertyAnimation *m_fadeAni = nullptr;
    QString m_photoPath;
};

} // namespace LS
