#include "ScoreNotifier.h"

#include "WebSocket/Job/WebSocketJobDispatcher.h"

namespace LS {

ScoreNotifier::ScoreNotifier(QObject *parent) : QObject(parent)
{
    connect(WebSocketJobDispatcher::getInstance(), &WebSocketJobDispatcher::scoreNotify, this,
            &ScoreNotifier::onScoreNotify);
}

// The score records and their signals arrive with the score tools.
void ScoreNotifier::onScoreNotify(LS::WebSocketMsgId, QString) {}

} // namespace LS
