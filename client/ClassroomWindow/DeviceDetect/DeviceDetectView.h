#pragma once

#include <QFrame>

namespace LS {

class DeviceDetectCameraWidget;
class DeviceDetectMicWidget;
class DeviceDetectSpeakerWidget;

// The device-detection page of the main window: the microphone, speaker and camera cards
// side by side.
class DeviceDetectView : public QFrame
{
    Q_OBJECT
public:
    explicit DeviceDetectView(QWidget *parent = nullptr);
    ~DeviceDetectView() override;

    // Re-reads the device lists of the three cards.
    void Refresh();
    // Ends every running test: the microphone test, the test sound and the camera preview.
    void Stop();

    DeviceDetectMicWidget *micPage() const { return m_mic; }
    DeviceDetectSpeakerWidget *speakerPage() const { return m_speaker; }
    DeviceDetectCameraWidget *cameraPage() const { return m_camera; }

signals:
    // A card set or cleared its bit of the confirmed devices.
    void deviceDetectedFlagChanged();

private slots:
    void onBeautyOpenStateChanged(bool bopned);

private:
    DeviceDetectMicWidget *m_mic = nullptr;
    DeviceDetectSpeakerWidget *m_speaker = nullptr;
    DeviceDetectCameraWidget *m_camera = nullptr;
};

} // namespace LS
