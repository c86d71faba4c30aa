#pragma once

#include "Http/Global/HttpHelperBase.h"
#include "SupervisionRecords.h"

#include <QString>
#include <QVector>

namespace LS {

// Client of the supervision commands of the course service: the running classes,
// the subjects and the address of the peek service.
class SupervisionHttpHelper : public HttpHelperBase
{
    Q_OBJECT
public:
    static const QString kFetchFullCourse;
    static const QString kFetchSubjectList;
    static const QString kCreateCourse;
    static const QString kFetchMonitorHost;

    explicit SupervisionHttpHelper(QObject *parent = nullptr);

    void fetchFullCourse();
    void fetchSubjectList();
    void fetchMonitorHost();
    // Creates a made-up course starting now; a tool for trying supervision out.
    void testCreateCourse(unsigned int uid);

signals:
    void fetchCourseFinished(const QVector<LS::SupervisionCourseInfo> &info);
    void fetchCourseNetError();
    void fetchSubjectFinished(const QVector<LS::SubjectInfo> &info);
    void fetchSubjectNetError();
    void fetchMonitorHostReply(const QString &address);
    void fetchMonitorHostNetError();

protected:
    void processReply(HttpReply *reply) override;
    void processNetError(HttpReply *reply) override;

private:
    void onFetchCourseReply(HttpReply *reply);
    void onFetchSubjectReply(HttpReply *reply);
    void onFetchMonitorHostReply(HttpReply *reply);
};

} // namespace LS
