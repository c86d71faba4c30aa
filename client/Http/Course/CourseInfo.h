#pragma once

#include "Http/Course/MateInfo.h"
#include "Http/Course/TeacherInfo.h"

#include <QMetaType>
#include <QString>

namespace LS {

// The state of a course that the course pushes set in its record's flag; any
// other value is the ordinary state.
enum CourseStatusFlag : qint32 {
    CourseStatusOver = 1,
    CourseStatusAlmostStart = 2,
    CourseStatusStarted = 3,
};

// One course as the course service returns it. A plain value: every window and
// service that works on a course keeps its own copy; the texts are shared, so
// copies are cheap. Two records denote the same course when course_id matches.
struct CourseInfo
{
    quint32 create_uid = 0;
    QString create_phone;
    quint32 host_uid = 0; // the teacher of the class
    QString host_phone;
    QString course_id;
    quint32 room_id = 0;
    QString invitationCode;
    QString course_name;
    qint64 course_time = 0; // seconds since the epoch
    qint32 duration = 0;    // seconds
    QString reserved1;
    QString reserved2;
    qint32 flag = 0;
    MateInfo mate;
    TeacherInfo teacher;
    qint32 isrecord = 0;
    QString recordurl;
    QString record_md5;
    qint64 record_dura = 0;
    qint32 can_give_score = 0;
    bool isallowgood = false;
    qint32 class_type = -1; // 1 marks a trial course
    qint32 classmode = 0;
    qint32 class_member_cnt = 0;
    qint32 on_course_cnt = 0;
    qint32 stagecount = 0;
};

} // namespace LS

Q_DECLARE_METATYPE(LS::CourseInfo)
