#pragma once

#include <QFrame>
#include <QSharedPointer>

class QParallelAnimationGroup;

namespace LS {

class CourseHttpHelper;
class CourseInfoBoxBottom;
class CourseInfoBoxUpper;
class CourseInfoBoxUpperMask;
class CourseInfoObject;
class CustomAroundShadowEffect;
struct CourseMateResponse;

// One course of the schedule as a card: its upper part (name, time, teacher), its
// lower part (main courseware) and, while the pointer rests on the upper part, a
// mask with the button that enters the class. It follows its course object and
// asks to leave its day group when the course is deleted or over.
class CourseInfoBoxWidget : public QFrame
{
    Q_OBJECT
public:
    // Only the default role may choose the main courseware.
    enum BoxRole : int { DefaultRole = 0 };

    explicit CourseInfoBoxWidget(QWidget *parent = nullptr);

    void updateUI();
    void fillContent(QSharedPointer<const CourseInfoObject> course);
    void tryDownloadTeacherPhoto(QSharedPointer<const CourseInfoObject> course);

    QSharedPointer<const CourseInfoObject> course() const { return m_course; }
    BoxRole role() const { return m_role; }
    CourseInfoBoxUpper *upper() const { return m_upper; }
    CourseInfoBoxBottom *bottom() const { return m_bottom; }
    CourseInfoBoxUpperMask *upperMask() const { return m_mask; }

public slots:
    virtual void initByCourseInfo(QSharedPointer<const LS::CourseInfoObject> course);
    virtual void setRole(LS::CourseInfoBoxWidget::BoxRole role);
    virtual void setStatus();
    virtual void createUpperMask();

    void onOptionMate();
    void onSetMateReply(QSharedPointer<LS::CourseMateResponse> resp);
    void onSetMateNetError(int code, QString msg);
    void slotCourseInfoUpdated();
    void slotAlreadyStart();
    void slotAlmostStart();
    void slotPhotoDownloadFinished();
    void slotCourseOver();
    void slotMateSelected(QString ownerId, QString netPath, bool isPublic);

signals:
    void infoBoxDeleted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

    // Stacks the upper part over the lower one and keeps the course.
    void layoutParts(CourseInfoBoxUpper *upper,
                     CourseInfoBoxBottom *bottom,
                     QSharedPointer<const CourseInfoObject> course);
    void createConnections();
    void startDownload(const QString &url, const QString &localPath);
    // Toasts go over the tree's viewport, where the card's day group lives.
    QWidget *toastParent();

    CourseInfoBoxUpper *m_upper = nullptr;
    CourseInfoBoxBottom *m_bottom = nullptr;
    CourseInfoBoxUpperMask *m_mask = nullptr;
    QSharedPointer<const CourseInfoObject> m_course;
    CourseHttpHelper *m_courseClient = nullptr;

private:
    void ensureShadow();
    void enterClass();

    CustomAroundShadowEffect *m_shadow = nullptr;
    QParallelAnimationGroup *m_enterGroup = nullptr;
    QParallelAnimationGroup *m_leaveGroup = nullptr;
    BoxRole m_role = DefaultRole;
    // The local file of the photo the card shows last asked for.
    QString m_photoPath;
};

} // namespace LS
