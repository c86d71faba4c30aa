/*
 * Builds the speaker's detection card and connects the inherited test logic to DeviceAccess, with
 * DeviceAccess::Speaker as the kind in each call. Besides the device list it has a volume slider
 * that works both ways: a refresh moves it to the device's volume, and moving it sets that volume.
 * The answer buttons and their row come from DeviceDetectSelectableWidget, and the outcome is kept
 * as one flag bit.
 */
#include "DeviceDetectSpeakerWidget.h"

#include "DeviceAccess.h"

#include "Base/LocaleText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace LS {

namespace {

// Testing, setting and clearing the flag all use this one value, so the three stay in agreement.
constexpr int kSpeakerBit = 2;

} // namespace

DeviceDetectSpeakerWidget::DeviceDetectSpeakerWidget(QWidget *parent)
    : DeviceDetectSelectableWidget(parent)
{
    // Comes first because the layout below uses inherited widgets, such as m_devCombo and
    // m_stateWidget, that this constructor does not create itself.
    const CommonWidgets common = createCommonWidgets(QStringLiteral("SpeakerDetectView"),
                                                     QStringLiteral("SpeakerDetectViewSpeakerIcon"),
                                                     QStringLiteral("IDS_SPEAKER"));
    auto *smallIcon = new QLabel(this);
    smallIcon->setObjectName(QStringLiteral("SpeakerDetectViewSpeakerSmallIcon"));
    smallIcon->setFixedSize(20, 20);
    m_volumeSlider = new QSlider(Qt::Horizontal, this);
    m_volumeSlider->setObjectName(QStringLiteral("SpeakerDetectViewVolumeSlider"));
    m_volumeSlider->setFixedSize(170, 20);
    // The slider uses the same 0 to 255 scale as DeviceAccess, so values pass between them
    // unscaled.
    m_volumeSlider->setRange(0, 255);
    auto *sliderTip = new QLabel(this);
    sliderTip->setObjectName(QStringLiteral("SpeakerDetectViewSliderTip"));

    auto *devRow = new QHBoxLayout;
    devRow->setSpacing(0);
    devRow->addSpacing(40);
    devRow->addWidget(common.devLabel);
    devRow->addSpacing(15);
    devRow->addWidget(m_devCombo);
    devRow->addStretch();
    auto *volumeRow = new QHBoxLayout;
    volumeRow->setSpacing(0);
    volumeRow->addSpacing(40);
    volumeRow->addWidget(smallIcon);
    volumeRow->addSpacing(20);
    volumeRow->addWidget(m_volumeSlider);
    volumeRow->addSpacing(5);
    volumeRow->addWidget(sliderTip);
    volumeRow->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(50);
    layout->addWidget(common.icon, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(common.title, 0, Qt::AlignHCenter);
    layout->addSpacing(45);
    layout->addLayout(devRow);
    layout->addSpacing(45);
    layout->addLayout(volumeRow);
    layout->addStretch(1);
    layout->addWidget(m_stateWidget, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    // This call also sets the row that the base class later refills, so it is needed for more than
    // the layout.
    layout->addLayout(createSelectBtnLayout());
    layout->addSpacing(70);

    createConnections();
    // Connected after the range is set, so building the slider cannot write a volume to the
    // device.
    connect(m_volumeSlider, &QSlider::valueChanged, this,
            &DeviceDetectSpeakerWidget::onVolumeChanged);
    adjustState();
}

bool DeviceDetectSpeakerWidget::isShowDetectMsg()
{
    // The message is wanted only while the speaker's bit is not set.
    return !isDetectFlagBitSet(kSpeakerBit);
}

void DeviceDetectSpeakerWidget::afterRefresh()
{
    DeviceDetectSelectableWidget::afterRefresh();
    const quint32 volume = DeviceAccess::volume(DeviceAccess::Speaker);
    // A failed reading leaves the slider where it was. Otherwise setValue emits valueChanged if
    // the position changes, so the volume just read is written back through onVolumeChanged: a
    // reading of 128 on a slider at 0 leads to setVolume with 128. An unchanged position emits
    // nothing.
    if (volume != DeviceAccess::kNoVolume)
        m_volumeSlider->setValue(int(volume));
}

void DeviceDetectSpeakerWidget::onVolumeChanged(int value)
{
    DeviceAccess::setVolume(DeviceAccess::Speaker, quint32(value));
}

bool DeviceDetectSpeakerWidget::startDeviceImpl()
{
    // DeviceAccess reports success as 0, which becomes true here.
    return DeviceAccess::startTest(DeviceAccess::Speaker) == 0;
}

void DeviceDetectSpeakerWidget::clearDetectFlag()
{
    clearDetectFlagBit(kSpeakerBit);
}

void DeviceDetectSpeakerWidget::setDetectFlag()
{
    setDetectFlagBit(kSpeakerBit);
}

int DeviceDetectSpeakerWidget::getDevCountImpl()
{
    return DeviceAccess::count(DeviceAccess::Speaker);
}

int DeviceDetectSpeakerWidget::getDevNameImpl(int index, char *buffer)
{
    return DeviceAccess::name(DeviceAccess::Speaker, index, buffer);
}

void DeviceDetectSpeakerWidget::setCurrentDevImpl(const char *utf8Name, unsigned length)
{
    DeviceAccess::selectUtf8(DeviceAccess::Speaker, utf8Name, length);
}

void DeviceDetectSpeakerWidget::stopDetectDevImpl()
{
    DeviceAccess::stopTest(DeviceAccess::Speaker);
}

QString DeviceDetectSpeakerWidget::getSelectDevImpl()
{
    return DeviceAccess::stored(DeviceAccess::Speaker);
}

void DeviceDetectSpeakerWidget::setSelectDevImpl(const QString &name)
{
    // Only records the name, for getSelectDevImpl to read back later. Switching the device itself
    // is done by setCurrentDevImpl.
    DeviceAccess::store(DeviceAccess::Speaker, name);
}

QString DeviceDetectSpeakerWidget::getDetectOkBtnString()
{
    return text("ID_SPEAKER_OK");
}

QString DeviceDetectSpeakerWidget::getDetectFailedBtnString()
{
    return text("ID_SPEAKER_FAILED");
}

void DeviceDetectSpeakerWidget::setStateWidgetMsg()
{
    m_stateWidget->showCustomMsg(text("IDS_SPEAKER_ENSURE_MSG"));
}

} // namespace LS
