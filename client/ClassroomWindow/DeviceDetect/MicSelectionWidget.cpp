/*
 * Binds the shared row logic to the microphone by passing each hook to a base class helper.
 */
#include "MicSelectionWidget.h"

namespace LS {

MicSelectionWidget::MicSelectionWidget(QWidget *parent)
    : DeviceSelectionBaseWidget(DeviceAccess::Microphone,
                                QStringLiteral("MicSelectionWidget_icon"),
                                QStringLiteral("IDS_MIC"),
                                true,
                                parent)
{
    // The base constructor leaves the signals unconnected, so the row would not react without
    // this.
    createConnections();
}

void MicSelectionWidget::onTimeOut()
{
    showLevel();
}

void MicSelectionWidget::refreshDevice()
{
    // With true, the volume is read even when no microphone is listed.
    refreshList(true);
}

void MicSelectionWidget::changeVolume(int value)
{
    applyVolume(value);
}

void MicSelectionWidget::onDeviceChanged(const QString &name)
{
    selectDevice(name);
}

void MicSelectionWidget::startDetect()
{
    startTest();
}

void MicSelectionWidget::stopDetect()
{
    stopTest();
}

} // namespace LS
