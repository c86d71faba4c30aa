/*
 * Fetches the list of courseware sources and passes on those the current user may see.
 * updateConfig starts the request with this object as its handler; the outcome arrives in
 * processReply or processNetError, and both clear m_requesting so that a new request can start.
 */
#include "CoursewareHostConfig.h"

#include "CoursewareSourceUrlMaker.h"

#include "Common/DomainConfig.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Global/HttpReply.h"
#include "Http/Global/JSONValueConverter.h"
#include "UserConfig.h"

namespace LS {
namespace {

struct SourceInfoAnswer
{
    QVector<CoursewareSourceInfo> sourceInfo;

    static void RegisterJSONConverter(JSONValueConverter<SourceInfoAnswer> *converter)
    {
        converter->registerRepeatedMessage(QStringLiteral("sourceInfo"),
                                           &SourceInfoAnswer::sourceInfo);
    }
};

} // namespace

CoursewareHostConfig::CoursewareHostConfig(QObject *parent) : HttpHelperBase(parent)
{
    // Queued connections can carry the list only once its type is registered.
    qRegisterMetaType<QVector<LS::CoursewareSourceInfo>>();
}

void CoursewareHostConfig::updateConfig()
{
    if (m_requesting)
        return;
    m_requesting = true;
    const QString url = DomainConfig::GetInstance()->GetNetdiskServiceInterface() +
                        QStringLiteral("get_source_info");
    GlobalNetworkManager::getUrlRequest(url, this);
}

QVector<CoursewareSourceInfo> CoursewareHostConfig::parseResponse(const QByteArray &body)
{
    // Static, so the fields are registered once and reused for each answer.
    static const JSONValueConverter<SourceInfoAnswer> converter;
    SourceInfoAnswer answer;
    converter.Convert(body, &answer);
    return answer.sourceInfo;
}

QVector<CoursewareSourceInfo>
CoursewareHostConfig::sourceFilter(const QVector<CoursewareSourceInfo> &sources)
{
    const UserConfig *user = UserConfig::Get();
    if (!user)
        return {};
    QVector<CoursewareSourceInfo> kept;
    for (const CoursewareSourceInfo &source : sources) {
        // With a whitelist of 2 and 5, a user of type 3 does not get the source.
        if (source.biz_whitelist.isEmpty() || source.biz_whitelist.contains(user->GetBizType()))
            kept << source;
    }
    return kept;
}

void CoursewareHostConfig::processReply(HttpReply *reply)
{
    const QVector<CoursewareSourceInfo> sources = sourceFilter(parseResponse(reply->resp()));
    // Only the pages of these sources are trusted with the login token.
    CoursewareSourceUrlMaker::setListedSources(sources);
    // The URL maker must have the list first, because a slot may build a page address at once.
    emit configUpdated(sources);
    m_requesting = false;
}

void CoursewareHostConfig::processNetError(HttpReply *)
{
    // Cleared before the signal, so a directly called slot may retry; in processReply such a call
    // would still be dropped.
    m_requesting = false;
    emit configUpdateFailed();
}

} // namespace LS
