#pragma once

#include "DeviceSelectionBaseWidget.h"

namespace LS {

// The speaker row of the classroom's device popup.
class SpeakerSelectionWidget : public DeviceSelectionBaseWidget
{
    Q_OBJECT

public:
    explicit SpeakerSelectionWidget(QWidget *parent = nullptr);

protected:
    void onTimeOut() override;
    void refreshDevice() override;
    void changeVolume(int value) override;
    void onDeviceChanged(const QString &name) override;
    void startDetect() override;
    void stopDetect() override;
};

} // namespace LS
