/*
 * Assembles the popup from a thin strip holding the arrow and a body that stacks the microphone,
 * speaker and camera rows. It has no device logic: the rows act by themselves when the popup is
 * shown or hidden.
 */
#include "DeviceSeletionWidget.h"

#include "CameraSelectionWidget.h"
#include "MicSelectionWidget.h"
#include "SpeakerSelectionWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace LS {

namespace {

// The 20 pixel wide arrow covers x = 232 to 252 of the 290 pixel popup, so its tip area is centred
// at 242. The layout and arrowLeftSpacing share this value, so a caller placing the popup stays in
// step with the drawing.
constexpr int kArrowLeftSpacing = 232;

} // namespace

DeviceSeletionWidget::DeviceSeletionWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("DeviceSelectionWidget"));
    setFixedSize(290, 345);
    // As a Qt::Popup it is a window of its own even with a parent, and a click outside closes it.
    // That hides the rows too, which ends a running microphone or speaker test.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("DeviceSelectionWidget_top"));
    top->setFixedSize(290, 10);
    auto *arrow = new QLabel(top);
    arrow->setObjectName(QStringLiteral("DeviceSelectionWidget_arrow"));
    arrow->setFixedSize(20, 10);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    topLayout->addSpacing(kArrowLeftSpacing);
    topLayout->addWidget(arrow);
    topLayout->addStretch();

    auto *body = new QFrame(this);
    body->setObjectName(QStringLiteral("DeviceSelectionWidget_body"));
    m_mic = new MicSelectionWidget(body);
    m_speaker = new SpeakerSelectionWidget(body);
    m_camera = new CameraSelectionWidget(body);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(25, 0, 25, 0);
    bodyLayout->setSpacing(0);
    bodyLayout->addSpacing(30);
    bodyLayout->addWidget(m_mic);
    bodyLayout->addSpacing(30);
    bodyLayout->addWidget(m_speaker);
    bodyLayout->addSpacing(30);
    bodyLayout->addWidget(m_camera);
    bodyLayout->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(body);
}

int DeviceSeletionWidget::arrowLeftSpacing() const
{
    return kArrowLeftSpacing;
}

} // namespace LS
