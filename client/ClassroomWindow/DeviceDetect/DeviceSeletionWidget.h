#pragma once

#include <QFrame>

namespace LS {

class CameraSelectionWidget;
class MicSelectionWidget;
class SpeakerSelectionWidget;

// The classroom's device popup, opened under the title bar's device button: microphone and
// speaker with volume and test, and the camera. Its arrow points up at the button.
class DeviceSeletionWidget : public QFrame
{
    Q_OBJECT

public:
    explicit DeviceSeletionWidget(QWidget *parent = nullptr);

    // The arrow's distance from the popup's left edge.
    int arrowLeftSpacing() const;

    MicSelectionWidget *micRow() const { return m_mic; }
    SpeakerSelectionWidget *speakerRow() const { return m_speaker; }
    CameraSelectionWidget *cameraRow() const { return m_camera; }

private:
    MicSelectionWidget *m_mic = nullptr;
    SpeakerSelectionWidget *m_speaker = nullptr;
    CameraSelectionWidget *m_camera = nullptr;
};

} // namespace LS
