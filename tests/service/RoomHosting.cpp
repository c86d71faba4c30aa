/*
 * Brings the room host up and down and keeps the port held in the demo state in step with it.
 */
#include "RoomHosting.h"

#include "DemoState.h"
#include "ZontraRoomHost.h"

#include <QDir>

namespace LS {
namespace Test {

bool startRoomHosting(DemoState &state, const RoomHosting &hosting, QString *error)
{
    if (!hosting.recordingFolder.isEmpty()) {
        QDir().mkpath(hosting.recordingFolder);
        // What is said in class is the class's own: the folder is its owner's alone.
        QFile::setPermissions(hosting.recordingFolder,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    Zontra::Host::setRecordingFolder(QFile::encodeName(hosting.recordingFolder).toStdString());
    // Rooms are taken up before the host starts listening, so no client connects ahead of them.
    Zontra::Host::restoreRooms();
    std::string failure;
    if (!Zontra::Host::start(hosting.listenAddress.toStdString(), hosting.port, &failure)) {
        if (error)
            *error = QString::fromStdString(failure);
        return false;
    }
    state.setRoomHostPort(Zontra::Host::port());
    return true;
}

void stopRoomHosting(DemoState &state)
{
    // Zero first: connectRoom then stops naming the host before it goes down.
    state.setRoomHostPort(0);
    Zontra::Host::stop();
}

} // namespace Test
} // namespace LS
