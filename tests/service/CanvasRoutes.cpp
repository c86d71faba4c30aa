// What the classroom canvas tells the service when this client closes a window: the
// mini-game's exit and the end of a web courseware's room data. Both only acknowledge.

#include "DemoState.h"
#include "LocalService.h"

#include <QJsonObject>

namespace LS {
namespace Test {

void registerCanvasRoutes(LocalService &service, const std::shared_ptr<DemoState> &state)
{
    const QString post = QStringLiteral("POST");
    const auto acknowledge = [](DemoState &, const DemoCall &) {
        return QJsonObject{{QStringLiteral("code"), 0}};
    };
    addDemoRoute(service, state, post, QStringLiteral("/gazeDuel/exitGazeduelGame"), acknowledge);
    addDemoRoute(service, state, post, QStringLiteral("/destroyRoomData"), acknowledge);
}

} // namespace Test
} // namespace LS
