/*
 * Runs one device card from listing to test result. refreshDevice() fills the combo box through
 * the subclass hooks, picks the stored or default entry and ends in afterRefresh(), which readies
 * the button or arms a timer for the none-device state. A click starts or stops a test, or
 * searches again when the list is empty; startDetect() puts the outcome in the state line and in
 * the page's bit of the shared flag. m_refreshing separates the combo box's own signals from a
 * user's choice, and m_detecting decides which look adjustState() applies.
 */
#include "DeviceDetectBase.h"

#include "DeviceAccess.h"

#include "GlobalConfig.h"
#include "MainWindow/MainWindowScalingSupport.h"

#include "Base/Locale.h"
#include "Base/LocaleText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace LS {

namespace {

const char kStateProperty[] = "state";

} // namespace

DeviceDetectBase::DetectStateWidget::DetectStateWidget(QWidget *parent) : QFrame(parent)
{
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("DetectStateIcon"));
    m_icon->setFixedSize(13, 13);
    m_msg = new QLabel(this);
    m_msg->setObjectName(QStringLiteral("DetectStateMsg"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_icon);
    layout->addSpacing(7);
    layout->addWidget(m_msg);
}

// Qt does not re-evaluate property selectors when a dynamic property changes, so the label is
// unpolished and polished to pick up the rules for the new state. The final show() undoes the
// hide() of the states without an icon.
void DeviceDetectBase::DetectStateWidget::repaintIcon(const QString &state)
{
    m_icon->setProperty(kStateProperty, state);
    style()->unpolish(m_icon);
    style()->polish(m_icon);
    m_icon->show();
}

void DeviceDetectBase::DetectStateWidget::repaintMsg(const QString &state)
{
    m_msg->setProperty(kStateProperty, state);
    style()->unpolish(m_msg);
    style()->polish(m_msg);
    m_msg->show();
}

void DeviceDetectBase::DetectStateWidget::showMessage(const QString &state, const QString &text)
{
    m_msg->setText(text);
    repaintMsg(state);
    show();
}

void DeviceDetectBase::DetectStateWidget::setSuccessState()
{
    repaintIcon(QStringLiteral("suc"));
    showMessage(QStringLiteral("suc"), text("IDS_DETECT_SUC"));
}

void DeviceDetectBase::DetectStateWidget::setFailState()
{
    repaintIcon(QStringLiteral("failed"));
    showMessage(QStringLiteral("failed"), text("IDS_DETECT_FAILED"));
}

void DeviceDetectBase::DetectStateWidget::setSearchingState()
{
    m_icon->hide();
    showMessage(QStringLiteral("suc"), text("IDS_DEV_DETECT_SEARCHING"));
}

void DeviceDetectBase::DetectStateWidget::setNoneDevState()
{
    m_icon->hide();
    showMessage(QStringLiteral("failed"), text("IDS_NO_DEVICE"));
}

void DeviceDetectBase::DetectStateWidget::setUnDetectedState()
{
    m_icon->hide();
    showMessage(QStringLiteral("failed"), text("IDS_DEVICE_UNDETECTED"));
}

void DeviceDetectBase::DetectStateWidget::showCustomMsg(const QString &text)
{
    m_icon->hide();
    showMessage(QStringLiteral("custom"), text);
}

DeviceDetectBase::DeviceDetectBase(QWidget *parent) : QFrame(parent)
{
    setFixedHeight(MainWindowScalingSupport::heightBoundedToMainWindow(540));
    m_noneDeviceTimer = new QTimer(this);
    // The timer repeats by default, so its handler stops it first and each arming yields one
    // none-device state.
    connect(m_noneDeviceTimer, &QTimer::timeout, this, [this] {
        m_noneDeviceTimer->stop();
        setNoneDeviceState();
    });
}

DeviceDetectBase::~DeviceDetectBase()
{
    if (m_noneDeviceTimer->isActive())
        m_noneDeviceTimer->stop();
}

// Builds the shared controls but puts them in no layout. createConnections() and refreshDevice()
// dereference them, so a page has to call this before either.
DeviceDetectBase::CommonWidgets DeviceDetectBase::createCommonWidgets(const QString &pageName,
                                                                      const QString &iconName,
                                                                      const QString &titleKey)
{
    setObjectName(pageName);
    CommonWidgets widgets;
    widgets.icon = new QLabel(this);
    widgets.icon->setObjectName(iconName);
    widgets.icon->setFixedSize(51, 51);
    widgets.title = new QLabel(Locale::GetInstance()->GetStringFromID(titleKey), this);
    widgets.title->setObjectName(QStringLiteral("DeviceDetectViewIconLabel"));
    widgets.devLabel = new QLabel(text("IDS_DEVICE"), this);
    widgets.devLabel->setObjectName(QStringLiteral("DeviceDetectViewDevLabel"));
    widgets.devLabel->setFixedWidth(28);

    m_devCombo = new QComboBox(this);
    m_devCombo->setObjectName(QStringLiteral("DeviceDectectViewDevCombo"));
    m_devCombo->setFixedSize(170, 25);
    m_detectBtn = new QPushButton(text("IDS_START_DETECT"), this);
    m_detectBtn->setObjectName(QStringLiteral("CommonBtn2"));
    m_detectBtn->setCheckable(true);
    m_detectBtn->setFixedSize(98, 36);
    m_detectBtn->setCursor(Qt::PointingHandCursor);
    m_stateWidget = new DetectStateWidget(this);
    m_stateWidget->hide();
    return widgets;
}

Zontra::IZoneFrame *DeviceDetectBase::getZoneFrame() const
{
    return DeviceAccess::zoneFrame();
}

void DeviceDetectBase::createConnections()
{
    connect(m_detectBtn, &QPushButton::clicked, this, &DeviceDetectBase::onClickDetect);
    connect(m_devCombo, &QComboBox::currentTextChanged, this, &DeviceDetectBase::onDeviceChange);
}

void DeviceDetectBase::refreshDevice(int noneDeviceDelayMs)
{
    m_noneDeviceTimer->setInterval(noneDeviceDelayMs);
    // clear() and the first addItem() change the combo box's current text and so emit
    // currentTextChanged. With the flag up onDeviceChange() ignores them; otherwise a refresh
    // would store the first listed device as the user's choice.
    m_refreshing = true;
    m_devCombo->clear();
    const int n = getDevCountImpl();
    for (int index = 0; index < n; ++index) {
        // Zero-filled anew for each device, as DeviceAccess::name() requires, so no tail of a
        // longer previous name can remain.
        char buffer[DeviceAccess::kNameBufferSize] = {};
        if (getDevNameImpl(index, buffer) != 0)
            continue;
        const QString name = DeviceAccess::decodeName(buffer);
        if (deviceFilter(name))
            m_devCombo->addItem(name);
    }
    setCurrentDevice();
    m_refreshing = false;
    afterRefresh();
}

void DeviceDetectBase::setCurrentDevice()
{
    const QString saved = getSelectDevImpl();
    const int stored = saved.isEmpty() ? -1 : m_devCombo->findText(saved);
    if (stored >= 0) {
        m_devCombo->setCurrentIndex(stored);
        const QByteArray utf8 = saved.toUtf8();
        // onDeviceChange() is muted during a refresh, so the library has to be told of the stored
        // device directly.
        setCurrentDevImpl(utf8.constData(), unsigned(utf8.size()));
        return;
    }
    // The library's own default is shown, and its choice left as it is.
    char buffer[DeviceAccess::kNameBufferSize] = {};
    getDevNameImpl(-1, buffer);
    // If the default is not listed, index 0 stays current, because a combo box selects the first
    // item added to an empty list.
    const int fallback = m_devCombo->findText(DeviceAccess::decodeName(buffer));
    if (fallback >= 0)
        m_devCombo->setCurrentIndex(fallback);
}

bool DeviceDetectBase::isShowDetectMsg()
{
    return false;
}

void DeviceDetectBase::afterRefresh()
{
    if (m_devCombo->count() > 0) {
        // A none-device state still due from an earlier empty list no longer applies.
        m_noneDeviceTimer->stop();
        m_stateWidget->hide();
        if (isShowDetectMsg())
            m_stateWidget->setUnDetectedState();
        setNormalState();
        return;
    }
    // The none-device message waits for the timer, but the detected bit is cleared at once. With
    // the 1000 ms from onClickDetect() the searching text stays for about a second before
    // setNoneDeviceState() replaces it.
    m_noneDeviceTimer->start();
    clearDetectFlag();
}

void DeviceDetectBase::setNoneDeviceState()
{
    m_detectBtn->setText(text("IDS_DEV_DETECT_SEARCH"));
    m_stateWidget->setNoneDevState();
    m_detectBtn->setEnabled(true);
    m_detectBtn->setCheckable(false);
}

void DeviceDetectBase::onClickDetect()
{
    if (m_devCombo->count() > 0) {
        if (m_detecting)
            stopDetect();
        else
            startDetect();
        return;
    }
    m_stateWidget->setSearchingState();
    // Blocks a second search while this one runs; setNormalState() or, once the timer fires,
    // setNoneDeviceState() enables the button again.
    m_detectBtn->setEnabled(false);
    refreshDevice(1000);
}

// Handles a change made outside a refresh: the library switches to the device now, and storing the
// name lets the next refresh find it again.
void DeviceDetectBase::onDeviceChange(QString devName)
{
    if (m_refreshing || devName.isEmpty())
        return;
    const QByteArray utf8 = devName.toUtf8();
    setCurrentDevImpl(utf8.constData(), unsigned(utf8.size()));
    setSelectDevImpl(devName);
}

void DeviceDetectBase::startDetect()
{
    // A test already running is left alone; only the states are applied again.
    if (!m_detecting) {
        beforeStartDevice();
        if (startDeviceImpl()) {
            m_detecting = true;
            setDetectSucState();
        } else {
            onDetectFailed();
        }
    }
    // Runs after a failure too: the click has already toggled the checkable button, and
    // adjustState() then puts it back to unchecked.
    afterStartDevice();
}

void DeviceDetectBase::stopDetect()
{
    if (m_detecting) {
        stopDetectDevImpl();
        m_detecting = false;
    }
    afterStopDevice();
}

void DeviceDetectBase::beforeStartDevice()
{
    if (!m_stateWidget->isHidden())
        m_stateWidget->hide();
}

void DeviceDetectBase::afterStartDevice()
{
    adjustState();
}

void DeviceDetectBase::afterStopDevice()
{
    adjustState();
}

void DeviceDetectBase::adjustState()
{
    if (m_detecting)
        setDetectingState();
    else
        setNormalState();
}

void DeviceDetectBase::setDetectingState()
{
    // Null on a card that has no message label, such as the camera card.
    if (m_msgLabel) {
        m_msgLabel->setStyleSheet(
            QStringLiteral("QLabel{font-size:12px;font-weight:400;color:rgba(26,165,255,1);"
                           "line-height:15px;}"));
    }
    m_detectBtn->setChecked(true);
    m_detectBtn->setText(text("IDS_STOP_DETECT"));
    // The device cannot be changed in the middle of a test; setNormalState() unlocks the list.
    m_devCombo->setEnabled(false);
}

void DeviceDetectBase::setNormalState()
{
    // A search may have left the button plain; a listed device makes it a toggle again.
    m_detectBtn->setCheckable(true);
    m_detectBtn->setChecked(false);
    m_detectBtn->setEnabled(true);
    m_detectBtn->setText(text("IDS_START_DETECT"));
    m_devCombo->setEnabled(true);
}

void DeviceDetectBase::setDetectSucState()
{
    m_stateWidget->setSuccessState();
    setDetectFlag();
}

void DeviceDetectBase::onDetectFailed()
{
    m_stateWidget->setFailState();
    clearDetectFlag();
}

bool DeviceDetectBase::deviceFilter(const QString &) const
{
    return true;
}

bool DeviceDetectBase::isDetectFlagBitSet(int bit)
{
    return GlobalConfig::GetInstance()->GetDevsDetectedFlag() & bit;
}

// Only the page's own bit is added: with 1 already set, bit 4 gives 1 | 4 = 5. The signal goes out
// even if the bit was set before.
void DeviceDetectBase::setDetectFlagBit(int bit)
{
    GlobalConfig *config = GlobalConfig::GetInstance();
    config->SetDevsDetectedFlag(config->GetDevsDetectedFlag() | bit);
    emit detectedFlagChanged();
}

void DeviceDetectBase::clearDetectFlagBit(int bit)
{
    GlobalConfig *config = GlobalConfig::GetInstance();
    const int flag = config->GetDevsDetectedFlag();
    // The XOR below clears the bit only when it is set: 5 ^ 4 = 1, but 1 ^ 4 = 5 would set it.
    // Returning here prevents that and also keeps detectedFlagChanged() quiet when nothing
    // changes.
    if (!(flag & bit))
        return;
    config->SetDevsDetectedFlag(flag ^ bit);
    emit detectedFlagChanged();
}

} // namespace LS
