#pragma once

#include "DeviceDetectBase.h"

class QHBoxLayout;

namespace LS {

// A detection card whose test ends with the user's answer: while the test runs, the detect
// button gives way to an OK and a failed button under the card's question.
class DeviceDetectSelectableWidget : public DeviceDetectBase
{
    Q_OBJECT

public:
    explicit DeviceDetectSelectableWidget(QWidget *parent = nullptr);

    virtual QPushButton *getDetectOkBtn();
    virtual QPushButton *getDetectFailedBtn();

protected:
    virtual QString getDetectOkBtnString() = 0;
    virtual QString getDetectFailedBtnString() = 0;
    virtual void setStateWidgetMsg() = 0;

    void afterStopDevice() override;
    void setDetectSucState() override;

    // The row under the state line that holds the detect button or the two answers.
    QHBoxLayout *createSelectBtnLayout();

private slots:
    void slotOkBtnClicked();
    void slotFailedClicked();

private:
    QPushButton *createAnswerBtn(const QString &name, const QString &icon, const QString &text);
    void clearSelectBtnLayout();

    QHBoxLayout *m_selectBtnLayout = nullptr;
    QPushButton *m_okBtn = nullptr;
    QPushButton *m_failedBtn = nullptr;
};

} // namespace LS
