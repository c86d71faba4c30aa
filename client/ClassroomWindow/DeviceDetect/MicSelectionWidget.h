#pragma once

#include "DeviceSelectionBaseWidget.h"

namespace LS {

// The microphone row of the classroom's device popup.
class MicSelectionWidget : public DeviceSelectionBaseWidget
{
    Q_OBJECT

public:
    explicit MicSelectionWidget(QWidget *parent = nullptr);

protected:
    void onTimeOut() override;
    void refreshDevice() override;
    void changeVolume(int value) override;
    void onDeviceChanged(const QString &name) override;
    void startDetect() override;
    void stopDetect() override;
};

} // namespace LS
