/*
 * Lays out the three detection cards side by side and treats them as one page. Each card is filled
 * once during construction, and Refresh fills them again on request. Changes of the cards' flags
 * are passed on through a single signal, and a beauty switch on the camera card is answered with a
 * toast. Destroying the page ends the tests.
 */
#include "DeviceDetectView.h"

#include "DeviceDetectCameraWidget.h"
#include "DeviceDetectMicWidget.h"
#include "DeviceDetectSpeakerWidget.h"

#include "Common/ToastWidget.h"

#include "Base/Locale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace LS {

DeviceDetectView::DeviceDetectView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("DeviceDetectView"));
    m_mic = new DeviceDetectMicWidget(this);
    m_speaker = new DeviceDetectSpeakerWidget(this);
    m_camera = new DeviceDetectCameraWidget(this);
    auto *title = new QLabel(this);
    title->setObjectName(QStringLiteral("DeviceDetectTitle"));
    title->setFixedSize(80, 28);
    // The title is positioned by hand, outside the layout. It ends at y = 7 + 28 = 35, so the
    // layout's top margin of 45 keeps the cards 10 pixels below it.
    title->move(14, 7);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(14, 0, 13, 0);
    row->setSpacing(0);
    row->addWidget(m_mic, 0, Qt::AlignTop);
    row->addSpacing(13);
    row->addWidget(m_speaker, 0, Qt::AlignTop);
    row->addSpacing(13);
    row->addWidget(m_camera, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 45, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(row);

    // Filled before the connections below exist, so a flag change during this first pass is not
    // forwarded.
    m_mic->refreshDevice(0);
    m_speaker->refreshDevice(0);
    m_camera->refreshDevice(0);
    // The casts give the list a single element type, which the differing card classes would not
    // provide.
    for (DeviceDetectBase *page :
         {static_cast<DeviceDetectBase *>(m_mic), static_cast<DeviceDetectBase *>(m_speaker),
          static_cast<DeviceDetectBase *>(m_camera)}) {
        connect(page, &DeviceDetectBase::detectedFlagChanged, this,
                &DeviceDetectView::deviceDetectedFlagChanged);
    }
    connect(m_camera, &DeviceDetectCameraWidget::beautyOpenStateChanged, this,
            &DeviceDetectView::onBeautyOpenStateChanged);
}

DeviceDetectView::~DeviceDetectView()
{
    // The cards are child objects and are deleted only later, in the QObject destructor, so they
    // can still be called here.
    Stop();
}

void DeviceDetectView::Refresh()
{
    m_mic->refreshDevice(0);
    m_speaker->refreshDevice(0);
    m_camera->refreshDevice(0);
}

void DeviceDetectView::Stop()
{
    m_mic->stopDetect();
    m_speaker->stopDetect();
    m_camera->stopDetect();
}

void DeviceDetectView::onBeautyOpenStateChanged(bool bopned)
{
    const char *key = bopned ? "IDS_BEAUTY_FACE_OPENED" : "IDS_BEAUTY_FACE_CLOSED";
    ToastWidget::Display(this, Locale::GetInstance()->GetStringFromID(QLatin1String(key)), 3000);
}

} // namespace LS
