/*
 * Binds the shared row logic to the speaker; it differs from the microphone row in its icon,
 * title, first-line alignment and refresh.
 */
#include "SpeakerSelectionWidget.h"

namespace LS {

SpeakerSelectionWidget::SpeakerSelectionWidget(QWidget *parent)
    : DeviceSelectionBaseWidget(DeviceAccess::Speaker,
                                QStringLiteral("SpeakerSelectionWidget_icon"),
                                QStringLiteral("IDS_SPEAKER"),
                                false,
                                parent)
{
    createConnections();
}

void SpeakerSelectionWidget::onTimeOut()
{
    showLevel();
}

void SpeakerSelectionWidget::refreshDevice()
{
    // With false, the volume is not read when no speaker is listed, so the slider and percentage
    // keep their last values.
    refreshList(false);
}

void SpeakerSelectionWidget::changeVolume(int value)
{
    applyVolume(value);
}

void SpeakerSelectionWidget::onDeviceChanged(const QString &name)
{
    selectDevice(name);
}

void SpeakerSelectionWidget::startDetect()
{
    startTest();
}

void SpeakerSelectionWidget::stopDetect()
{
    stopTest();
}

} // namespace LS
