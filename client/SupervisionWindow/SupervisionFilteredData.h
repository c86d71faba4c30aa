#pragma once

#include "SupervisionPageManager.h"

namespace LS {

// The running classes of one subject. With the filter off (-1) it holds nothing and
// ignores every push.
class SupervisionFilteredData : public SupervisionPageManager
{
    Q_OBJECT
public:
    explicit SupervisionFilteredData(QObject *parent = nullptr);

    void doFilter(const QList<SupervisionCourseInfo> &all, int subject);
    void setDisabled();
    bool isEnabled() const { return m_subject > 0; }
    int subject() const { return m_subject; }

public slots:
    void onCourseStarted(const LS::SupervisionCourseInfo &info) override;
    void onCourseFinished(const LS::SupervisionCourseInfo &info) override;

private:
    int m_subject = -1;
};

} // namespace LS
