#pragma once

#include <QObject>

namespace LS {

// The manager of the seat views.
class PeerViewManager : public QObject
{
    Q_OBJECT

public:
    static PeerViewManager *GetInstance();

    // Whether the room's microphone is open; users put on stage get their microphone
    // opened when it is.
    bool roomMicOpenState() const;

private:
    PeerViewManager() = default;

    bool m_roomMicOpen = true;
};

} // namespace LS
