#pragma once

#include "Http/Course/CourseInfo.h"

#include <QFrame>
#include <QSharedPointer>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace LS {

class CourseInfoObject;
class ElidedTextLabel;
class RoundImgLabel;

// The upper part of a course card: name, start time, invitation code, and the
// teacher's photo and name. It turns "urgent" while its course is about to start
// or has started, and keeps that look.
class CourseInfoBoxUpper : public QFrame
{
    Q_OBJECT
public:
    explicit CourseInfoBoxUpper(QWidget *parent = nullptr);

    void showInvitationCode(const CourseInfo &info);
    void adjustStatus(QSharedPointer<const CourseInfoObject> course);
    void setLabelUrgentProperty(QLabel *label);
    void setTeacherPhoto(const QString &path);

public slots:
    virtual void fillContent(QSharedPointer<const CourseInfoObject> course);
    virtual bool isUrgentState(QSharedPointer<const CourseInfoObject> &course);
    virtual QString getMsgTextForStatus(LS::CourseStatusFlag flag);

protected:
    void showEvent(QShowEvent *event) override;

    // The right column: the teacher's photo over the name.
    QVBoxLayout *createTeacherColumn();

    ElidedTextLabel *m_title = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_inviteCode = nullptr;
    RoundImgLabel *m_photo = nullptr;
    ElidedTextLabel *m_name = nullptr;
};

} // namespace LS
