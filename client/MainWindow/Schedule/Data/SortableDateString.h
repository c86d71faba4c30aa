#pragma once

#include <QMetaType>
#include <QString>

namespace LS {

// The key of one day in the course maps: the date "yyyy-MM-dd" in the service's
// time zone and an order flag. With a non-zero flag days sort earliest first (the
// upcoming schedule), with flag 0 latest first (the history and its search).
class SortableDateString
{
public:
    SortableDateString() = default;
    SortableDateString(const QString &date, int flag) : m_date(date), m_flag(flag) {}

    // The day of a course that starts at courseTime (Unix seconds).
    static SortableDateString fromCourseTime(qint64 courseTime, int flag);

    const QString &date() const { return m_date; }
    int flag() const { return m_flag; }

    bool operator<(const SortableDateString &other) const
    {
        return m_flag != 0 ? m_date < other.m_date : other.m_date < m_date;
    }
    bool operator==(const SortableDateString &other) const
    {
        return m_date == other.m_date && m_flag == other.m_flag;
    }
    bool operator!=(const SortableDateString &other) const { return !(*this == other); }

private:
    QString m_date;
    int m_flag = 0;
};

} // namespace LS

Q_DECLARE_METATYPE(LS::SortableDateString)
