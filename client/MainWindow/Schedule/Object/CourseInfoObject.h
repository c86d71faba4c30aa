#pragma once

#include "Http/Course/CourseInfo.h"

#include <QObject>
#include <QSharedPointer>

namespace LS {

struct CourseMateResponse;

// One course of the schedule, shared by everything that shows or follows it.
// Made only through QSharedPointer::create and never given a QObject parent.
class CourseInfoObject : public QObject
{
    Q_OBJECT
public:
    explicit CourseInfoObject(const CourseInfo &info);
    ~CourseInfoObject() override;

    const CourseInfo &info() const { return m_info; }
    void updateData(const CourseInfo &info) { m_info = info; }
    // Changes that the course pushes make in place; nothing is announced here.
    void setFlag(qint32 flag) { m_info.flag = flag; }
    void setMate(const MateInfo &mate) { m_info.mate = mate; }

signals:
    void updated();
    void deleted();
    void almostStart();
    void alreadyStart();
    void over();
    // A course card attached courseware to this course through the course service.
    void mateHttpUpdated(QSharedPointer<LS::CourseMateResponse> resp);

private:
    CourseInfo m_info;
};

} // namespace LS
