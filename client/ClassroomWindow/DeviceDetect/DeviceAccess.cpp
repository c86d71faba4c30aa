/*
 * Offers one set of calls for microphones, speakers and cameras and turns each into the matching
 * call on the zone frame or the global config. The frame is fetched anew for each call and may be
 * null: counts and levels are then 0, name and test calls return -1, and selecting does nothing.
 * Volume, level and test calls answer for a camera as they do for a null frame. Devices are
 * selected and stored by name, not by index.
 */
#include "DeviceAccess.h"

#include "Common/Zone/ZoneFrameWrapper.h"
#include "GlobalConfig.h"

#include "Base/InstallSettings.h"
#include "Base/Locale.h"

#include "IZoneFrame.h"

#include <cstring>

namespace LS {

Zontra::IZoneFrame *DeviceAccess::zoneFrame()
{
    return ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
}

int DeviceAccess::count(Kind kind)
{
    Zontra::IZoneFrame *frame = zoneFrame();
    if (!frame)
        return 0;
    switch (kind) {
    case Microphone:
        return frame->get_mic_count();
    case Speaker:
        return frame->get_speaker_count();
    case Camera:
        return frame->get_camera_count();
    }
    return 0;
}

int DeviceAccess::name(Kind kind, int index, char *buffer)
{
    Zontra::IZoneFrame *frame = zoneFrame();
    if (!frame)
        return -1;
    switch (kind) {
    case Microphone:
        return frame->get_mic_name(index, buffer);
    case Speaker:
        return frame->get_speaker_name(index, buffer);
    case Camera:
        return frame->get_camera_name(index, buffer);
    }
    return -1;
}

QString DeviceAccess::decodeName(const char *buffer)
{
    // The length is capped at the buffer size, so a name that fills the buffer without a
    // terminator is not read past its end.
    return QString::fromUtf8(buffer, int(strnlen(buffer, kNameBufferSize)));
}

QStringList DeviceAccess::names(Kind kind)
{
    QStringList listed;
    const int n = count(kind);
    for (int index = 0; index < n; ++index) {
        // Cleared for each device, so nothing of a longer previous name remains.
        char buffer[kNameBufferSize] = {};
        // Skipped devices leave no gap, so a position in the result is not a device index: if
        // index 1 of three fails, device 2 stands at position 1.
        if (name(kind, index, buffer) != 0)
            continue;
        const QString device = decodeName(buffer);
        if (kind == Camera && isBrandedVirtualCamera(device))
            continue;
        listed.append(device);
    }
    return listed;
}

QString DeviceAccess::defaultName(Kind kind)
{
    char buffer[kNameBufferSize] = {};
    // Index -1 asks for the default device. Without a frame the buffer stays zeroed and the result
    // is an empty string.
    name(kind, -1, buffer);
    return decodeName(buffer);
}

void DeviceAccess::select(Kind kind, const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    // The length counts UTF-8 bytes, not characters: a one-letter name "é" is passed with length
    // 2.
    selectUtf8(kind, utf8.constData(), quint32(utf8.size()));
}

void DeviceAccess::selectUtf8(Kind kind, const char *utf8Name, quint32 length)
{
    Zontra::IZoneFrame *frame = zoneFrame();
    if (!frame)
        return;
    switch (kind) {
    case Microphone:
        frame->select_mic(utf8Name, length);
        break;
    case Speaker:
        frame->select_speaker(utf8Name, length);
        break;
    case Camera:
        frame->select_camera(utf8Name, length);
        break;
    }
}

QString DeviceAccess::stored(Kind kind)
{
    GlobalConfig *config = GlobalConfig::GetInstance();
    switch (kind) {
    case Microphone:
        return config->GetSelectMic();
    case Speaker:
        return config->GetSelectSpeaker();
    case Camera:
        return config->GetSelectCamera();
    }
    return QString();
}

void DeviceAccess::store(Kind kind, const QString &name)
{
    GlobalConfig *config = GlobalConfig::GetInstance();
    switch (kind) {
    case Microphone:
        config->SetSelectMic(name);
        break;
    case Speaker:
        config->SetSelectSpeaker(name);
        break;
    case Camera:
        config->SetSelectCamera(name);
        break;
    }
}

quint32 DeviceAccess::volume(Kind kind)
{
    Zontra::IZoneFrame *frame = zoneFrame();
    // A caller has to check for kNoVolume before using the result as a volume.
    if (!frame || kind == Camera)
        return kNoVolume;
    return kind == Microphone ? frame->get_mic_volume() : frame->get_speaker_volume();
}

void DeviceAccess::setVolume(Kind kind, quint32 volume)
{
    Zontra::IZoneFrame *frame = zoneFrame();
    if (!frame || kind == Camera)
        return;
    if (kind == Microphone)
        frame->set_mic_volume(volume);
    else
        frame->set_speaker_volume(volume);
}

int DeviceAccess::level(Kind kind)
{
    Zontra::IZoneFrame *frame = zoneFrame();
    if (!frame || kind == Camera)
        return 0;
    const quint32 level = kind == Microphone ? frame->get_mic_level() : frame->get_speaker_level();
    // Only the low 16 bits are kept, so 0x00020064 gives 0x0064, which is 100.
    return int(level & 0xFFFF);
}

int DeviceAccess::startTest(Kind kind)
{
    Zontra::IZoneFrame *frame = zoneFrame();
    if (!frame || kind == Camera)
        return -1;
    if (kind == Microphone)
        return frame->start_mic_test(1);
    // The path's bytes are a temporary that lives until this call returns.
    return frame->start_speaker_test(testSoundPath().toUtf8().constData());
}

void DeviceAccess::stopTest(Kind kind)
{
    Zontra::IZoneFrame *frame = zoneFrame();
    if (!frame || kind == Camera)
        return;
    if (kind == Microphone)
        frame->stop_mic_test();
    else
        frame->stop_speaker_test();
}

QString DeviceAccess::testSoundPath()
{
    return InstallSettings::ResourcesDir() + QStringLiteral("/Assets/Sound/Test.wav");
}

bool DeviceAccess::isBrandedVirtualCamera(const QString &name)
{
    // The whole name must equal the text of the current locale, so the match depends on the
    // language in use.
    return name == Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_SHIMMRO"));
}

} // namespace LS
