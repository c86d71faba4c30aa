#pragma once

#include <QString>
#include <QStringList>

namespace Zontra {
class IZoneFrame;
}

namespace LS {

// The machine's microphones, speakers and cameras as the real-time library reports them,
// and the choices stored per machine. The detection pages and the classroom's device popup
// both go through here. Calls belong to the GUI thread; before the bridge has a zone frame
// there is no device and every test fails.
class DeviceAccess
{
public:
    enum Kind { Microphone, Speaker, Camera };

    static constexpr int kNameBufferSize = 128;
    static constexpr quint32 kNoVolume = 0xFFFFFFFF;

    static Zontra::IZoneFrame *zoneFrame();

    static int count(Kind kind);
    // Writes the name of the device at `index` (-1: the system's default) into a buffer of
    // kNameBufferSize bytes that the caller zero-filled; 0 on success.
    static int name(Kind kind, int index, char *buffer);
    // The name decoded from such a buffer, never read past its end.
    static QString decodeName(const char *buffer);
    // The listed names in the library's order; names it cannot give are left out, and so is
    // the branded virtual camera.
    static QStringList names(Kind kind);
    static QString defaultName(Kind kind);
    // Makes the named device the one the library uses.
    static void select(Kind kind, const QString &name);
    static void selectUtf8(Kind kind, const char *utf8Name, quint32 length);

    static QString stored(Kind kind);
    static void store(Kind kind, const QString &name);

    // Microphone and speaker only: 0..255, kNoVolume when there is none.
    static quint32 volume(Kind kind);
    static void setVolume(Kind kind, quint32 volume);
    // The level, 0..100.
    static int level(Kind kind);
    // The microphone's loopback test or the speaker's test sound; 0 when it runs.
    static int startTest(Kind kind);
    static void stopTest(Kind kind);

    // The sound the speaker test plays, shipped in the bundle's Resources folder.
    static QString testSoundPath();
    // The virtual camera of our own brand, which is never offered as a camera.
    static bool isBrandedVirtualCamera(const QString &name);
};

} // namespace LS
