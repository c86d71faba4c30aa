/*
 * Lists the cameras in a combo box and passes the user's pick to the library and the stored
 * settings. Each show refills the list through DeviceAccess and then displays the stored camera.
 * m_refreshing spans the refill, so the index changes it causes are not taken for picks.
 */
#include "CameraSelectionWidget.h"

#include "DeviceAccess.h"

#include "Base/LocaleText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace LS {

CameraSelectionWidget::CameraSelectionWidget(QWidget *parent) : QFrame(parent)
{
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("CameraSelectionWidget_icon"));
    icon->setFixedSize(30, 30);
    auto *title = new QLabel(text("IDS_CAMERA"), this);
    title->setObjectName(QStringLiteral("DeviceSelectionWidget_14p_txt"));
    title->setAlignment(Qt::AlignVCenter);
    m_devCombo = new QComboBox(this);
    m_devCombo->setObjectName(QStringLiteral("DeviceSelectionWidget_combox"));
    m_devCombo->setFixedSize(140, 26);

    setFixedHeight(30);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addSpacing(10);
    layout->addWidget(title, 0, Qt::AlignVCenter);
    layout->addStretch();
    layout->addWidget(m_devCombo, 0, Qt::AlignVCenter);

    // Devices are known by name, so the index is turned into its text; index -1 of an emptied list
    // gives an empty text, which is dropped.
    connect(m_devCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { onDeviceChanged(m_devCombo->itemText(index)); });
}

void CameraSelectionWidget::showEvent(QShowEvent *event)
{
    refreshDevice();
    QFrame::showEvent(event);
}

void CameraSelectionWidget::refreshDevice()
{
    // Without the flag, the first item added would be selected and stored over the saved camera
    // before setDefaultDevice() reads it.
    m_refreshing = true;
    m_devCombo->clear();
    if (DeviceAccess::count(DeviceAccess::Camera) < 1) {
        m_devCombo->addItem(text("IDS_NO_DEVICE"));
    } else {
        m_devCombo->addItems(DeviceAccess::names(DeviceAccess::Camera));
        setDefaultDevice();
    }
    m_refreshing = false;
}

void CameraSelectionWidget::setDefaultDevice()
{
    // Only shows the stored camera; the library is told of a camera only when the user picks
    // one.
    const QString saved = DeviceAccess::stored(DeviceAccess::Camera);
    // When the saved camera is not in the list, findText() gives -1 and the first entry stays
    // shown.
    const int stored = saved.isEmpty() ? -1 : m_devCombo->findText(saved);
    if (stored >= 0)
        m_devCombo->setCurrentIndex(stored);
}

void CameraSelectionWidget::onDeviceChanged(const QString &name)
{
    if (m_refreshing || name.isEmpty() || name == text("IDS_NO_DEVICE"))
        return;
    DeviceAccess::select(DeviceAccess::Camera, name);
    DeviceAccess::store(DeviceAccess::Camera, name);
}

} // namespace LS
