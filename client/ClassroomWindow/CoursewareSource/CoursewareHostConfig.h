#pragma once

#include "CoursewareSourceInfo.h"
#include "Http/Global/HttpHelperBase.h"

#include <QByteArray>
#include <QVector>

namespace LS {

// Asks the service for the extension sources of web courseware and keeps those meant for
// the user's business type.
class CoursewareHostConfig : public HttpHelperBase
{
    Q_OBJECT
public:
    explicit CoursewareHostConfig(QObject *parent);

    // Calls while a request runs join that request.
    void updateConfig();

    // The sources of an answer, up to the first that cannot be read.
    static QVector<CoursewareSourceInfo> parseResponse(const QByteArray &body);
    // Those the logged-in user's business type may see, in their order; none without a user.
    static QVector<CoursewareSourceInfo> sourceFilter(const QVector<CoursewareSourceInfo> &sources);

signals:
    void configUpdated(QVector<LS::CoursewareSourceInfo> sources);
    void configUpdateFailed();

protected:
    void processReply(HttpReply *reply) override;
    void processNetError(HttpReply *reply) override;

private:
    bool m_requesting = false;
};

} // namespace LS
