#pragma once

#include "DeviceDetectSelectableWidget.h"

class QSlider;

namespace LS {

// The speaker card: plays the test sound with a volume slider, ended by the user's answer
// whether the music is heard.
class DeviceDetectSpeakerWidget : public DeviceDetectSelectableWidget
{
    Q_OBJECT

public:
    explicit DeviceDetectSpeakerWidget(QWidget *parent = nullptr);

    QSlider *volumeSlider() const { return m_volumeSlider; }

protected:
    bool isShowDetectMsg() override;
    void afterRefresh() override;
    bool startDeviceImpl() override;
    void clearDetectFlag() override;
    void setDetectFlag() override;
    int getDevCountImpl() override;
    int getDevNameImpl(int index, char *buffer) override;
    void setCurrentDevImpl(const char *utf8Name, unsigned length) override;
    void stopDetectDevImpl() override;
    QString getSelectDevImpl() override;
    void setSelectDevImpl(const QString &name) override;
    QString getDetectOkBtnString() override;
    QString getDetectFailedBtnString() override;
    void setStateWidgetMsg() override;

private slots:
    void onVolumeChanged(int value);

private:
    QSlider *m_volumeSlider = nullptr;
};

} // namespace LS
