#pragma once

#include "SupervisionPageManager.h"

namespace LS {

class SupervisionFilteredData;

// The page manager the supervision window talks to: it holds every running class,
// hands page turns and pushes to its subject-filtered child while a filter is set, and
// passes the child's page signals on as its own.
class SupervisionCourseManager : public SupervisionPageManager
{
    Q_OBJECT
public:
    explicit SupervisionCourseManager(QObject *parent = nullptr);

    void startFetchData();
    void setSubjectFilter(int subject);
    void cancelFilter();
    const SupervisionFilteredData *filteredData() const { return m_filtered; }

public slots:
    void gotoNextPage() override;
    void gotoPrevPage() override;
    void onCourseStarted(const LS::SupervisionCourseInfo &info) override;
    void onCourseFinished(const LS::SupervisionCourseInfo &info) override;

private:
    SupervisionFilteredData *m_filtered = nullptr;
};

} // namespace LS
