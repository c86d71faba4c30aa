#pragma once

#include "WebSocket/WebSocketDefine.h"

#include <QObject>
#include <QString>

namespace LS {

// Receives score and gift push notices.
class ScoreNotifier : public QObject
{
    Q_OBJECT
public:
    explicit ScoreNotifier(QObject *parent = nullptr);

public slots:
    void onScoreNotify(LS::WebSocketMsgId id, QString msgData);
};

} // namespace LS
