#pragma once

#include <QObject>

namespace Zontra {
class IZoneFrame;
}

namespace LS {

class BoardSyncEvent;
struct GraphEvent;

// Writes a board's changes to the real-time layer, stamped with the board's id.
class BoardEventSender : public QObject
{
    Q_OBJECT
public:
    explicit BoardEventSender(QObject *parent);

    short getTargetId() const { return m_targetId; }
    void setTargetId(short id) { m_targetId = id; }

    // The key of a board object in the room's key-value store.
    static quint32 makeObjectKey(quint16 objectId);
    // Writes the record under the object's key, stamped with the board's id.
    void updateKeyValue(quint16 objectId, BoardSyncEvent *event);
    void deleteKeyValue(quint16 objectId);

    // Sends `length` bytes of the event with the board's id in it; dropped without the
    // real-time layer.
    void sendGraphEvent(const GraphEvent *event, int length, bool reliable);

protected:
    // Taken once, at construction; null when the real-time bridge has none.
    Zontra::IZoneFrame *m_zoneFrame = nullptr;

private:
    short m_targetId = 0;
};

} // namespace LS
