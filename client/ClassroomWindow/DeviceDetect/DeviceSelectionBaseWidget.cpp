/*
 * Implements the part that the microphone and speaker rows share: a device list, a volume slider
 * and a test with a level bar. Widget signals go to virtual hooks, and the subclasses answer them
 * by calling back the shared helpers, such as selectDevice, applyVolume and startTest. Showing a
 * row refills it and hiding it stops the test. m_refreshing separates changes made by a refill
 * from choices made by the user.
 */
#include "DeviceSelectionBaseWidget.h"

#include "ClassroomWindow/Camera/CustomRoundedProgressBar.h"

#include "Base/Locale.h"
#include "Base/LocaleText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace LS {

DeviceSelectionBaseWidget::DeviceSelectionBaseWidget(DeviceAccess::Kind kind,
                                                     const QString &iconName,
                                                     const QString &titleKey,
                                                     bool centreFirstLine,
                                                     QWidget *parent)
    : QFrame(parent), m_kind(kind)
{
    m_levelTimer = new QTimer(this);
    // While a test runs the level is read every 200 ms, about five times a second.
    m_levelTimer->setInterval(200);

    m_devCombo = new QComboBox(this);
    m_devCombo->setObjectName(QStringLiteral("DeviceSelectionWidget_combox"));
    m_devCombo->setFixedSize(140, 26);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("DeviceSelectionWidget_slider"));
    m_slider->setFixedWidth(140);
    m_slider->setRange(0, 255);
    m_percent = new QLabel(QStringLiteral("0%"), this);
    m_percent->setObjectName(QStringLiteral("DeviceSelectionWidget_12p_txt"));
    m_percent->setMinimumWidth(39);
    m_testBtn = new QPushButton(text("IDS_TEST"), this);
    m_testBtn->setObjectName(QStringLiteral("DeviceSelectionWidget_detect"));
    m_testBtn->setFixedSize(34, 20);
    m_testBtn->setCheckable(true);
    m_testBtn->setChecked(false);
    m_levelBar = new CustomRoundedProgressBar(this);
    m_levelBar->setFixedSize(190, 12);
    m_levelBar->SetRange(0, 100);
    m_levelBar->SetBarLength(4);
    m_levelBar->SetBarInterVal(6);
    m_levelBar->SetBarColor(QColor(26, 165, 255));
    m_levelBar->SetBarBackColor(QColor(72, 72, 72));
    m_levelBar->SetDisplayBackBar(true);
    auto *icon = new QLabel(this);
    icon->setObjectName(iconName);
    icon->setFixedSize(30, 30);
    auto *title = new QLabel(Locale::GetInstance()->GetStringFromID(titleKey), this);
    title->setObjectName(QStringLiteral("DeviceSelectionWidget_14p_txt"));
    title->setAlignment(Qt::AlignCenter);
    auto *caption = new QLabel(text("IDS_VOLUME"), this);
    caption->setObjectName(QStringLiteral("DeviceSelectionWidget_12p_txt"));

    // An empty alignment lets each widget fill its cell in the row instead of being centred
    // vertically.
    const Qt::Alignment firstLine = centreFirstLine ? Qt::AlignVCenter : Qt::Alignment();
    auto *devices = new QHBoxLayout;
    devices->setSpacing(0);
    devices->addWidget(icon, 0, firstLine);
    devices->addSpacing(10);
    devices->addWidget(title, 0, firstLine);
    devices->addStretch();
    devices->addWidget(m_devCombo, 0, firstLine);
    auto *volume = new QHBoxLayout;
    volume->setSpacing(0);
    volume->addWidget(caption);
    volume->addSpacing(17);
    volume->addWidget(m_percent);
    volume->addStretch();
    volume->addWidget(m_slider);
    auto *test = new QHBoxLayout;
    test->setSpacing(0);
    test->addWidget(m_testBtn);
    test->addStretch();
    test->addWidget(m_levelBar);

    setFixedHeight(90);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(devices);
    layout->addStretch();
    layout->addLayout(volume);
    layout->addStretch();
    layout->addLayout(test);
}

DeviceSelectionBaseWidget::~DeviceSelectionBaseWidget()
{
    // The timer is a child object and still exists at this point.
    m_levelTimer->stop();
}

// The constructor does not call this, so each subclass has to do it once in its own; without it
// none of the controls react, and a second call would run each handler twice.
void DeviceSelectionBaseWidget::createConnections()
{
    connect(m_devCombo, &QComboBox::currentTextChanged, this,
            [this](const QString &name) { onDeviceChanged(name); });
    connect(m_levelTimer, &QTimer::timeout, this, [this] { onTimeOut(); });
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { onSliderValueChanged(value); });
    // clicked is emitted for a user's click but not for setChecked, so startTest and stopTest can
    // set the button's state without coming back here. The button has already toggled, so checked
    // is the new state.
    connect(m_testBtn, &QPushButton::clicked, this, [this](bool checked) {
        if (checked)
            startDetect();
        else
            stopDetect();
    });
}

void DeviceSelectionBaseWidget::showEvent(QShowEvent *event)
{
    refreshDevice();
    QFrame::showEvent(event);
}

void DeviceSelectionBaseWidget::hideEvent(QHideEvent *event)
{
    // A virtual call, so the rows' overrides end the device test as well as the timer.
    stopDetect();
    QFrame::hideEvent(event);
}

void DeviceSelectionBaseWidget::startDetect()
{
    m_levelTimer->start();
}

void DeviceSelectionBaseWidget::stopDetect()
{
    if (m_levelTimer->isActive())
        m_levelTimer->stop();
}

void DeviceSelectionBaseWidget::refreshList(bool readVolumeWithoutDevice)
{
    // Clearing and filling the list emits currentTextChanged. The flag makes selectDevice ignore
    // those signals; otherwise the first device added would be selected and stored over the user's
    // saved choice.
    m_refreshing = true;
    m_devCombo->clear();
    const bool found = DeviceAccess::count(m_kind) >= 1;
    if (found) {
        m_devCombo->addItems(DeviceAccess::names(m_kind));
        setDefaultDevice();
    } else {
        m_devCombo->addItem(text("IDS_NO_DEVICE"));
    }
    // Read after setDefaultDevice, so that a restored device is already selected. The flag does
    // not hold back the slider: if its position changes, applyVolume runs, updates the percentage
    // and writes the same volume back.
    if (found || readVolumeWithoutDevice) {
        const quint32 volume = DeviceAccess::volume(m_kind);
        if (volume != DeviceAccess::kNoVolume)
            m_slider->setValue(int(volume));
    }
    m_refreshing = false;
}

void DeviceSelectionBaseWidget::setDefaultDevice()
{
    const QString saved = DeviceAccess::stored(m_kind);
    // A saved device that is no longer in the list also gives -1 and falls through to the default.
    const int stored = saved.isEmpty() ? -1 : m_devCombo->findText(saved);
    if (stored >= 0) {
        m_devCombo->setCurrentIndex(stored);
        // Selected directly because the index change above is ignored by selectDevice during a
        // refresh. Nothing is stored, as the name came from the store.
        DeviceAccess::select(m_kind, saved);
        return;
    }
    // The library's own default is shown, and its choice left as it is.
    const int fallback = m_devCombo->findText(DeviceAccess::defaultName(m_kind));
    if (fallback >= 0)
        m_devCombo->setCurrentIndex(fallback);
}

void DeviceSelectionBaseWidget::selectDevice(const QString &name)
{
    // Skips changes made by a refresh, the empty text of a cleared list and the placeholder entry,
    // none of which is a device the user picked.
    if (m_refreshing || name.isEmpty() || name == text("IDS_NO_DEVICE"))
        return;
    DeviceAccess::select(m_kind, name);
    DeviceAccess::store(m_kind, name);
}

void DeviceSelectionBaseWidget::onSliderValueChanged(int value)
{
    changeVolume(value);
}

void DeviceSelectionBaseWidget::applyVolume(int value)
{
    DeviceAccess::setVolume(m_kind, quint32(value));
    // The conversion cuts off the fraction: 128 gives 50.2 and shows 50%, 254 gives 99.6 and shows
    // 99%, and only 255 shows 100%.
    const int percent = int(float(value) / 255.0f * 100.0f);
    m_percent->setText(QString::number(percent) + QLatin1Char('%'));
}

void DeviceSelectionBaseWidget::showLevel()
{
    // The level is passed on unscaled to a bar whose range is 0 to 100.
    m_levelBar->SetValue(DeviceAccess::level(m_kind));
}

void DeviceSelectionBaseWidget::startTest()
{
    // A click has already checked the button, so this matters only for a start from code.
    if (!m_testBtn->isChecked())
        m_testBtn->setChecked(true);
    m_testBtn->setText(text("IDS_STOP"));
    // A test that does not start leaves the button pressed and the bar still.
    if (DeviceAccess::startTest(m_kind) == 0)
        DeviceSelectionBaseWidget::startDetect();
}

void DeviceSelectionBaseWidget::stopTest()
{
    // Qualified because the rows override stopDetect to call stopTest, and a virtual call would
    // recurse without end. startTest calls startDetect in the same way. Stopping the timer first
    // also means that no later tick overwrites the bar's final 0.
    DeviceSelectionBaseWidget::stopDetect();
    m_testBtn->setChecked(false);
    m_testBtn->setText(text("IDS_TEST"));
    // Runs on each stop, even when the row is hidden without a test having been started.
    DeviceAccess::stopTest(m_kind);
    m_levelBar->SetValue(0);
}

} // namespace LS
