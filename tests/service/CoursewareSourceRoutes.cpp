// The extension sources of web courseware on the cloud-drive service: the fixture source
// page of this service, one for every business type and two for single types (the demo
// accounts are of type 1, so the last stays hidden from them).

#include "DemoState.h"
#include "LocalService.h"

namespace LS {
namespace Test {
namespace {

QJsonObject source(const QString &base,
                   const QString &name,
                   const QString &page,
                   int icon,
                   const QJsonArray &whitelist)
{
    const QString cdn = base + QStringLiteral("cdn/");
    return {
        {QStringLiteral("url"), QString(cdn + page)},
        {QStringLiteral("name"), name},
        {QStringLiteral("parameters"),
         QJsonArray{QStringLiteral("uid"), QStringLiteral("token"), QStringLiteral("role")}},
        {QStringLiteral("normal_icon"), QString(cdn + QStringLiteral("gifts/%1.png").arg(icon))},
        {QStringLiteral("checked_icon"),
         QString(cdn + QStringLiteral("gifts/%1.png").arg(icon + 1))},
        {QStringLiteral("biz_whitelist"), whitelist}};
}

QJsonObject sourceInfo(DemoState &, const DemoCall &call)
{
    // The fixture source page (H5Courseware/source.html), one library per source.
    const QString page = QStringLiteral("h5cw/source/index.html?lib=");
    return DemoState::ok({{QStringLiteral("sourceInfo"),
                           QJsonArray{source(call.base, QStringLiteral("公共资源"),
                                             page + QLatin1String("public"), 1, {}),
                                      source(call.base, QStringLiteral("精品课件"),
                                             page + QLatin1String("premium"), 2, {1, 3}),
                                      source(call.base, QStringLiteral("机构课件"),
                                             page + QLatin1String("agency"), 1, {2})}}});
}

} // namespace

void registerCoursewareSourceRoutes(LocalService &service, const std::shared_ptr<DemoState> &state)
{
    addDemoRoute(service, state, QStringLiteral("GET"),
                 QStringLiteral("/api/v1/netdisk/get_source_info"), &sourceInfo);
}

} // namespace Test
} // namespace LS
