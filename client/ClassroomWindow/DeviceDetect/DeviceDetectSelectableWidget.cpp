/*
 * Swaps the contents of one button row between the detect button and a pair of answer buttons. A
 * subclass places the row with createSelectBtnLayout, which has to run before setDetectSucState or
 * afterStopDevice, as both use the row without a null check. An answer ends the test and then
 * hands the outcome to DeviceDetectBase.
 */
#include "DeviceDetectSelectableWidget.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

namespace LS {

DeviceDetectSelectableWidget::DeviceDetectSelectableWidget(QWidget *parent)
    : DeviceDetectBase(parent)
{
}

QHBoxLayout *DeviceDetectSelectableWidget::createSelectBtnLayout()
{
    m_selectBtnLayout = new QHBoxLayout;
    m_selectBtnLayout->setContentsMargins(0, 0, 0, 0);
    m_selectBtnLayout->setSpacing(0);
    m_selectBtnLayout->addStretch();
    m_selectBtnLayout->addWidget(m_detectBtn);
    m_selectBtnLayout->addStretch();
    return m_selectBtnLayout;
}

QPushButton *DeviceDetectSelectableWidget::createAnswerBtn(const QString &name,
                                                           const QString &icon,
                                                           const QString &text)
{
    // Parented to the card and hidden until the row takes it, so it never shows as a
    // window of its own.
    auto *button = new QPushButton(text, this);
    button->hide();
    button->setObjectName(name);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(13, 13));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton *DeviceDetectSelectableWidget::getDetectOkBtn()
{
    // Built on first use because the caption comes from a pure virtual, which cannot be called
    // while this class's constructor runs. Later calls return the same button, so the click is
    // connected once.
    if (!m_okBtn) {
        m_okBtn = createAnswerBtn(QStringLiteral("DeviceDetectSpeakerWidget_okBtn"),
                                  QStringLiteral(":/Image/Content/Dev/icon_detect_suc.png"),
                                  getDetectOkBtnString());
        connect(m_okBtn, &QPushButton::clicked, this,
                &DeviceDetectSelectableWidget::slotOkBtnClicked);
    }
    return m_okBtn;
}

QPushButton *DeviceDetectSelectableWidget::getDetectFailedBtn()
{
    if (!m_failedBtn) {
        m_failedBtn = createAnswerBtn(QStringLiteral("DeviceDetectSpeakerWidget_failBtn"),
                                      QStringLiteral(":/Image/Content/Dev/icon_detect_failed.png"),
                                      getDetectFailedBtnString());
        connect(m_failedBtn, &QPushButton::clicked, this,
                &DeviceDetectSelectableWidget::slotFailedClicked);
    }
    return m_failedBtn;
}

void DeviceDetectSelectableWidget::clearSelectBtnLayout()
{
    // takeAt gives up ownership of the item, so it is deleted here. Deleting a layout item frees
    // the spacer or the wrapper but not the widget inside, which is why the buttons survive and
    // can be added again.
    while (QLayoutItem *item = m_selectBtnLayout->takeAt(0))
        delete item;
}

void DeviceDetectSelectableWidget::setDetectSucState()
{
    setStateWidgetMsg();
    m_detectBtn->hide();
    QPushButton *ok = getDetectOkBtn();
    QPushButton *failed = getDetectFailedBtn();
    clearSelectBtnLayout();
    m_selectBtnLayout->addStretch(1);
    m_selectBtnLayout->addWidget(ok);
    m_selectBtnLayout->addSpacing(50);
    m_selectBtnLayout->addWidget(failed);
    m_selectBtnLayout->addStretch(1);
    // The buttons were hidden explicitly, so adding them to the row does not make them appear.
    ok->show();
    failed->show();
}

void DeviceDetectSelectableWidget::afterStopDevice()
{
    DeviceDetectBase::afterStopDevice();
    clearSelectBtnLayout();
    if (m_okBtn)
        m_okBtn->hide();
    if (m_failedBtn)
        m_failedBtn->hide();
    // Undoes the hide in setDetectSucState. The row is emptied and refilled even if the answers
    // were never shown, so a repeated stop cannot add the detect button twice.
    m_detectBtn->show();
    m_selectBtnLayout->addStretch(1);
    m_selectBtnLayout->addWidget(m_detectBtn);
    m_selectBtnLayout->addStretch(1);
}

void DeviceDetectSelectableWidget::slotOkBtnClicked()
{
    stopDetect();
    // The qualified call matters: the override in this class would put the question and the two
    // answers back on the card.
    DeviceDetectBase::setDetectSucState();
}

void DeviceDetectSelectableWidget::slotFailedClicked()
{
    stopDetect();
    // Also qualified, so an override of onDetectFailed in a subclass, such as the microphone
    // card's, is not run for this answer.
    DeviceDetectBase::onDetectFailed();
}

} // namespace LS
