#pragma once

#include <QFrame>

namespace LS {

// The device-detection page of the main window. For now an empty page; the
// microphone, speaker and camera pages come with the device detection.
class DeviceDetectView : public QFrame
{
    Q_OBJECT
public:
    explicit DeviceDetectView(QWidget *parent = nullptr);

    void Refresh();
    void Stop();
    bool isDetecting() const { return m_detecting; }

signals:
    // A page set or cleared its bit of the confirmed devices.
    void deviceDetectedFlagChanged();

private:
    bool m_detecting = false;
};

} // namespace LS
