/*
 * Serves the courses of one page to the view by role, one row per tile. Each new page replaces all
 * rows inside a model reset, and the modelReset signal that follows makes the list view place its
 * border again.
 */
#include "SupervisionListModel.h"

#include "SupervisionPageManager.h"
#include "SupervisionScalingSupport.h"

namespace LS {
SupervisionListModel::SupervisionListModel(QObject *parent) : QAbstractListModel(parent) {}

int SupervisionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_courses.size();
}

QVariant SupervisionListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_courses.size())
        return {};
    const SupervisionCourseInfo &info = m_courses.at(index.row());
    switch (role) {
    case NickNameRole:
        return info.nick_name;
    case RoomIdRole:
        return info.room_id;
    case CourseIdRole:
        return info.course_id;
    case SubjectRole:
        return info.subject;
    case LiveRole:
        return SupervisionPageManager::isValidCourse(info);
    case HostUidRole:
        return uint(info.host_uid);
    default:
        return {};
    }
}

QModelIndex SupervisionListModel::indexForUid(uint uid) const
{
    for (int row = 0; row < m_courses.size(); ++row) {
        if (m_courses.at(row).host_uid == uid)
            return index(row, 0);
    }
    return {};
}

void SupervisionListModel::fillDefaultItem()
{
    // A last page of 2 classes with a page size of 24 gets 22 empty records; a full page gets
    // none.
    const int size = SupervisionScalingSupport::pageSize();
    while (m_courses.size() < size)
        m_courses.append(SupervisionCourseInfo());
}

void SupervisionListModel::onPageDataChanged(const QList<SupervisionCourseInfo> &courses)
{
    beginResetModel();
    m_courses = courses;
    // Padding inside the reset needs no row insertion signals of its own.
    fillDefaultItem();
    endResetModel();
}

} // namespace LS
