/*
 * Makes a course's day key from its start time.
 */
#include "SortableDateString.h"

#include "Common/TimeCalibrator.h"

#include <QDateTime>

namespace LS {

SortableDateString SortableDateString::fromCourseTime(qint64 courseTime, int flag)
{
    // Year first and zero-padded, the text sorts as the dates do, which operator< relies on.
    const QString date =
        TimeCalibrator::fromTime_t(uint(courseTime)).toString(QStringLiteral("yyyy-MM-dd"));
    return SortableDateString(date, flag);
}

} // namespace LS
