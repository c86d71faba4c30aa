/*
 * Declares the microphone's version of a detection card whose test ends with an answer. The
 * inherited card logic reaches the device through the protected overrides, which cover listing,
 * choosing, starting and stopping as well as the wording of the answers. A level meter, an error
 * label and a timer are added to what the base classes already hold.
 */
#pragma once

#include "DeviceDetectSelectableWidget.h"

namespace LS {

class CustomRoundedProgressBar;

// The microphone card: the library's microphone test with a level meter, ended by the
// user's answer whether the microphone is heard.
class DeviceDetectMicWidget : public DeviceDetectSelectableWidget
{
    Q_OBJECT

public:
    explicit DeviceDetectMicWidget(QWidget *parent = nullptr);

    CustomRoundedProgressBar *levelMeter() const { return m_levelMeter; }
    // This label belongs to a base class, while the other two accessors return fields declared
    // below.
    QLabel *hintLabel() const { return m_msgLabel; }
    QLabel *errorTipLabel() const { return m_errTip; }

protected:
    bool isShowDetectMsg() override;
    bool startDeviceImpl() override;
    void onDetectFailed() override;
    void setDetectingState() override;
    void setNormalState() override;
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
    void onDetectTimer();

private:
    CustomRoundedProgressBar *m_levelMeter = nullptr;
    QLabel *m_errTip = nullptr;
    QTimer *m_levelTimer = nullptr;
};

} // namespace LS
