#pragma once

#include "Http/Course/SupervisionCourseInfo.h"

#include <QAbstractListModel>
#include <QList>

namespace LS {

// The tiles of the page on show, padded with empty records to a full page.
class SupervisionListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        NickNameRole = Qt::UserRole + 1,
        RoomIdRole,
        CourseIdRole,
        SubjectRole,
        LiveRole,
        HostUidRole,
    };

    explicit SupervisionListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    QModelIndex indexForUid(uint uid) const;
    void fillDefaultItem();

public slots:
    void onPageDataChanged(const QList<LS::SupervisionCourseInfo> &courses);

private:
    QList<SupervisionCourseInfo> m_courses;
};

} // namespace LS
