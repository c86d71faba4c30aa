#pragma once

#include "DeviceAccess.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;

namespace LS {

class CustomRoundedProgressBar;

// A microphone or speaker row of the classroom's device popup: the device list, the volume
// slider and a test with a level bar. Showing the row re-reads the devices and the volume;
// hiding it ends the test.
class DeviceSelectionBaseWidget : public QFrame
{
    Q_OBJECT

public:
    ~DeviceSelectionBaseWidget() override;

    QComboBox *deviceList() const { return m_devCombo; }
    QSlider *volumeSlider() const { return m_slider; }
    QLabel *volumeLabel() const { return m_percent; }
    QPushButton *testButton() const { return m_testBtn; }
    CustomRoundedProgressBar *levelBar() const { return m_levelBar; }

protected:
    DeviceSelectionBaseWidget(DeviceAccess::Kind kind,
                              const QString &iconName,
                              const QString &titleKey,
                              bool centreFirstLine,
                              QWidget *parent);

    virtual void onTimeOut() = 0;
    virtual void refreshDevice() = 0;
    virtual void changeVolume(int value) = 0;
    virtual void onDeviceChanged(const QString &name) = 0;
    virtual void startDetect();
    virtual void stopDetect();

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    // What the two rows share, for the kind given at construction.
    void refreshList(bool readVolumeWithoutDevice);
    void setDefaultDevice();
    void selectDevice(const QString &name);
    void applyVolume(int value);
    void showLevel();
    void startTest();
    void stopTest();
    void onSliderValueChanged(int value);
    void createConnections();

    const DeviceAccess::Kind m_kind;
    bool m_refreshing = false;
    QTimer *m_levelTimer = nullptr;
    QComboBox *m_devCombo = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_percent = nullptr;
    QPushButton *m_testBtn = nullptr;
    CustomRoundedProgressBar *m_levelBar = nullptr;
};

} // namespace LS
