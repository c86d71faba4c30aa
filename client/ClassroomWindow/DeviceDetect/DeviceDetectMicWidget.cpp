/*
 * Tests a microphone by running the library's loopback test and showing its level on a meter.
 * startDeviceImpl() starts the test and then a timer, whose ticks copy the current level into the
 * meter. To the states it inherits the page adds a tip that is visible while detecting and an
 * error hint for a failed detection. The device hooks forward to DeviceAccess with the microphone
 * kind, and the result is kept as one bit of the shared detected flag.
 */
#include "DeviceDetectMicWidget.h"

#include "DeviceAccess.h"

#include "ClassroomWindow/Camera/CustomRoundedProgressBar.h"

#include "Base/LocaleText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace LS {

namespace {

// Must stay apart from the bits of the other cards, such as the camera's 4, because they share one
// integer.
constexpr int kMicBit = 1;

} // namespace

DeviceDetectMicWidget::DeviceDetectMicWidget(QWidget *parent) : DeviceDetectSelectableWidget(parent)
{
    const CommonWidgets common =
        createCommonWidgets(QStringLiteral("MicDetectView"), QStringLiteral("MicDetectViewMicIcon"),
                            QStringLiteral("IDS_MIC"));
    auto *smallIcon = new QLabel(this);
    smallIcon->setObjectName(QStringLiteral("MicDetectViewMicSmallIcon"));
    smallIcon->setFixedSize(20, 20);
    m_levelMeter = new CustomRoundedProgressBar(this);
    m_levelMeter->setFixedSize(170, 20);
    // Matches the 0..100 that DeviceAccess::level() returns, so onDetectTimer() passes it on
    // unscaled.
    m_levelMeter->SetRange(0, 100);
    m_levelMeter->SetBarLength(6);
    m_levelMeter->SetBarInterVal(6);
    m_msgLabel = new QLabel(text("IDS_DETECT_MIC_TIP"), this);
    m_msgLabel->setWordWrap(true);
    m_msgLabel->setAlignment(Qt::AlignCenter);
    m_msgLabel->setFixedWidth(195);
    m_msgLabel->hide();
    m_errTip = new QLabel(text("ID_MIC_DETECT_FAILED_MSG"), this);
    m_errTip->setObjectName(QStringLiteral("DeviceDetectViewErrTipLabel"));
    m_errTip->hide();
    m_levelTimer = new QTimer(this);
    // Gives five readings a second while the timer runs.
    m_levelTimer->setInterval(200);

    auto *devRow = new QHBoxLayout;
    devRow->setSpacing(0);
    devRow->addStretch();
    devRow->addWidget(common.devLabel);
    devRow->addSpacing(15);
    devRow->addWidget(m_devCombo);
    devRow->addStretch();
    auto *levelRow = new QHBoxLayout;
    levelRow->setSpacing(0);
    levelRow->addStretch();
    levelRow->addWidget(smallIcon);
    levelRow->addSpacing(20);
    levelRow->addWidget(m_levelMeter);
    levelRow->addStretch();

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
    layout->addLayout(levelRow);
    layout->addSpacing(40);
    layout->addWidget(m_msgLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(m_errTip, 0, Qt::AlignHCenter);
    // This stretch takes up the change in height when the tip or the hint appears, so the state
    // line and buttons below stay put.
    layout->addStretch(1);
    layout->addWidget(m_stateWidget, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addLayout(createSelectBtnLayout());
    layout->addSpacing(70);

    // Goes to setNormalState(), as no test is running yet, and that hides m_msgLabel, so the label
    // must exist by now.
    adjustState();
    createConnections();
    connect(m_levelTimer, &QTimer::timeout, this, &DeviceDetectMicWidget::onDetectTimer);
}

// Once the microphone has passed, later refreshes leave out the undetected message until the bit
// is cleared.
bool DeviceDetectMicWidget::isShowDetectMsg()
{
    return !isDetectFlagBitSet(kMicBit);
}

bool DeviceDetectMicWidget::startDeviceImpl()
{
    if (DeviceAccess::startTest(DeviceAccess::Microphone) != 0)
        return false;
    // Started only once the test runs, so a failed start does not begin polling the level.
    m_levelTimer->start();
    return true;
}

void DeviceDetectMicWidget::onDetectTimer()
{
    m_levelMeter->SetValue(DeviceAccess::level(DeviceAccess::Microphone));
}

void DeviceDetectMicWidget::onDetectFailed()
{
    DeviceDetectSelectableWidget::onDetectFailed();
    m_errTip->show();
}

void DeviceDetectMicWidget::setDetectingState()
{
    DeviceDetectSelectableWidget::setDetectingState();
    m_msgLabel->show();
}

void DeviceDetectMicWidget::setNormalState()
{
    DeviceDetectSelectableWidget::setNormalState();
    m_msgLabel->hide();
}

void DeviceDetectMicWidget::clearDetectFlag()
{
    clearDetectFlagBit(kMicBit);
}

void DeviceDetectMicWidget::setDetectFlag()
{
    setDetectFlagBit(kMicBit);
}

int DeviceDetectMicWidget::getDevCountImpl()
{
    return DeviceAccess::count(DeviceAccess::Microphone);
}

int DeviceDetectMicWidget::getDevNameImpl(int index, char *buffer)
{
    return DeviceAccess::name(DeviceAccess::Microphone, index, buffer);
}

// Switches the library's microphone at once; setSelectDevImpl() only stores the name for later
// refreshes.
void DeviceDetectMicWidget::setCurrentDevImpl(const char *utf8Name, unsigned length)
{
    DeviceAccess::selectUtf8(DeviceAccess::Microphone, utf8Name, length);
}

void DeviceDetectMicWidget::stopDetectDevImpl()
{
    DeviceAccess::stopTest(DeviceAccess::Microphone);
}

QString DeviceDetectMicWidget::getSelectDevImpl()
{
    return DeviceAccess::stored(DeviceAccess::Microphone);
}

void DeviceDetectMicWidget::setSelectDevImpl(const QString &name)
{
    DeviceAccess::store(DeviceAccess::Microphone, name);
}

QString DeviceDetectMicWidget::getDetectOkBtnString()
{
    return text("IDS_HAS_SOUND");
}

QString DeviceDetectMicWidget::getDetectFailedBtnString()
{
    return text("IDS_NO_SOUND");
}

void DeviceDetectMicWidget::setStateWidgetMsg()
{
    // The custom look hides the icon, so this text carries neither the pass nor the fail mark.
    m_stateWidget->showCustomMsg(text("IDS_MIC_ENSURE_MSG"));
}

} // namespace LS
