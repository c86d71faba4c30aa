#pragma once

#include <QFrame>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace Zontra {
class IZoneFrame;
}

namespace LS {

// One card of the device-detection screen: the device list with the stored or default
// choice, the test of the chosen device and the card's states. Its outcome is one bit of
// the machine's detected-devices setting. The concrete pages supply the device hooks.
class DeviceDetectBase : public QFrame
{
    Q_OBJECT

public:
    // The state line under the card's controls: an icon and a message whose looks the
    // style sheet takes from their "state" property.
    class DetectStateWidget : public QFrame
    {
    public:
        explicit DetectStateWidget(QWidget *parent = nullptr);

        void setSuccessState();
        void setFailState();
        void setSearchingState();
        void setNoneDevState();
        void setUnDetectedState();
        void showCustomMsg(const QString &text);

        QLabel *iconLabel() const { return m_icon; }
        QLabel *msgLabel() const { return m_msg; }

    private:
        void repaintIcon(const QString &state);
        void repaintMsg(const QString &state);
        void showMessage(const QString &state, const QString &text);

        QLabel *m_icon = nullptr;
        QLabel *m_msg = nullptr;
    };

    explicit DeviceDetectBase(QWidget *parent = nullptr);
    ~DeviceDetectBase() override;

    // Rebuilds the list; without a device the none-device state follows after the delay.
    virtual void refreshDevice(int noneDeviceDelayMs);
    virtual void startDetect();
    virtual void stopDetect();

    bool isDetecting() const { return m_detecting; }
    QPushButton *detectButton() const { return m_detectBtn; }
    QComboBox *deviceList() const { return m_devCombo; }
    DetectStateWidget *stateWidget() const { return m_stateWidget; }

signals:
    void detectedFlagChanged();

protected slots:
    void onClickDetect();
    void onDeviceChange(QString devName);
    virtual void setCurrentDevice();
    void setNoneDeviceState();

protected:
    virtual bool isShowDetectMsg();
    virtual void afterRefresh();
    virtual void beforeStartDevice();
    virtual bool startDeviceImpl() = 0;
    virtual void afterStartDevice();
    virtual void afterStopDevice();
    virtual void onDetectFailed();
    virtual void setDetectingState();
    virtual void setDetectSucState();
    virtual void setNormalState();
    virtual void clearDetectFlag() = 0;
    virtual void setDetectFlag() = 0;
    virtual void createConnections();
    virtual bool deviceFilter(const QString &name) const;
    virtual int getDevCountImpl() = 0;
    virtual int getDevNameImpl(int index, char *buffer) = 0;
    virtual void setCurrentDevImpl(const char *utf8Name, unsigned length) = 0;
    virtual void stopDetectDevImpl() = 0;
    virtual QString getSelectDevImpl() = 0;
    virtual void setSelectDevImpl(const QString &name) = 0;

    Zontra::IZoneFrame *getZoneFrame() const;
    void adjustState();

    // The widgets every card has: its big icon and title, the device label and list, the
    // detect button and the state line. The card lays them out.
    struct CommonWidgets
    {
        QLabel *icon = nullptr;
        QLabel *title = nullptr;
        QLabel *devLabel = nullptr;
    };
    CommonWidgets
    createCommonWidgets(const QString &pageName, const QString &iconName, const QString &titleKey);

    // The detected-flag hooks as every page fills them, with the page's own bit.
    void setDetectFlagBit(int bit);
    void clearDetectFlagBit(int bit);
    static bool isDetectFlagBitSet(int bit);

    bool m_detecting = false;
    bool m_refreshing = false;
    QLabel *m_msgLabel = nullptr;
    QPushButton *m_detectBtn = nullptr;
    QComboBox *m_devCombo = nullptr;
    DetectStateWidget *m_stateWidget = nullptr;
    QTimer *m_noneDeviceTimer = nullptr;
};

} // namespace LS
