/*
 * Tests a camera by showing its live picture in the card. beforeStartDevice() swaps the
 * placeholder label for the preview, startDeviceImpl() opens the local preview and registers the
 * page as a video filter, and on_local_video() then draws the frames until stopDetect() reverses
 * these steps. Frames arrive on the library's video thread while the rest runs on the GUI thread,
 * so the filter must be removed before the preview is cleared or destroyed. The beauty and mirror
 * switches write to GlobalConfig and, if there is a zone frame, to the library as well.
 */
#include "DeviceDetectCameraWidget.h"

#include "DeviceAccess.h"

#include "Common/VideoDisplayOpenGLWidget.h"
#include "GlobalConfig.h"

#include "Base/Locale.h"

#include "IZoneFrame.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace LS {

namespace {

// One bit of the flag word shared with the other cards, so it must stay distinct: the microphone
// uses 1, and both passed gives 1 | 4 = 5.
constexpr int kCameraBit = 4;

} // namespace

DeviceDetectCameraWidget::DeviceDetectCameraWidget(QWidget *parent) : DeviceDetectBase(parent)
{
    const CommonWidgets common = createCommonWidgets(QStringLiteral("CameraDetectView"),
                                                     QStringLiteral("CameraDetectViewCameraIcon"),
                                                     QStringLiteral("IDS_CAMERA"));
    m_noneDevLabel = new QLabel(this);
    m_noneDevLabel->setObjectName(QStringLiteral("DeviceDetectCameraWidget_noneDev"));
    m_noneDevLabel->setFixedSize(160, 120);
    m_preview = new VideoDisplayOpenGLWidget(this);
    m_preview->setFixedSize(160, 120);
    m_preview->SetClearColor(QColor::fromRgba(0xffd8d8d8));
    m_preview->hide();
    m_preview->installEventFilter(this);
    m_beautyBtn = new QPushButton(this);
    m_beautyBtn->setObjectName(QStringLiteral("DeviceDetectCameraWidget_openBeautyBtn"));
    m_beautyBtn->setFixedSize(64, 24);
    m_beautyBtn->setCheckable(true);
    m_beautyBtn->setCursor(Qt::PointingHandCursor);
    m_beautyBtn->setChecked(GlobalConfig::GetInstance()->IsFaceBeautyEnabled());

    auto *devRow = new QHBoxLayout;
    devRow->setSpacing(0);
    devRow->addSpacing(40);
    devRow->addWidget(common.devLabel);
    devRow->addSpacing(15);
    devRow->addWidget(m_devCombo);
    devRow->addStretch();
    m_previewRow = new QHBoxLayout;
    m_previewRow->setSpacing(0);
    m_previewRow->addStretch(1);
    m_previewRow->addWidget(m_noneDevLabel);
    m_previewRow->addStretch(1);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(0);
    buttonRow->addStretch();
    buttonRow->addWidget(m_detectBtn);
    buttonRow->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(50);
    layout->addWidget(common.icon, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(common.title, 0, Qt::AlignHCenter);
    layout->addSpacing(45);
    layout->addLayout(devRow);
    // Less than the other pages leave under their lists: the beauty button below the
    // preview needs room above the state line, which stays level with the other pages'.
    layout->addSpacing(20);
    layout->addLayout(m_previewRow);
    layout->addSpacing(15);
    layout->addWidget(m_beautyBtn, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(m_stateWidget, 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    layout->addLayout(buttonRow);
    layout->addSpacing(70);

    // Called from a constructor, this resolves to this class's version, which needs m_beautyBtn to
    // exist and runs the base version itself.
    createConnections();
}

DeviceDetectCameraWidget::~DeviceDetectCameraWidget()
{
    // Once this returns the library calls the page no more, so the preview may go.
    if (Zontra::IZoneFrame *frame = getZoneFrame())
        frame->remove_local_video_filter(this);
}

void DeviceDetectCameraWidget::createConnections()
{
    DeviceDetectBase::createConnections();
    connect(m_beautyBtn, &QPushButton::clicked, this, &DeviceDetectCameraWidget::setBeautyEnabled);
}

bool DeviceDetectCameraWidget::isShowDetectMsg()
{
    return !isDetectFlagBitSet(kCameraBit);
}

// Names refused here do not enter the list, so a stored one is not found by setCurrentDevice()
// either.
bool DeviceDetectCameraWidget::deviceFilter(const QString &name) const
{
    return !DeviceAccess::isBrandedVirtualCamera(name);
}

void DeviceDetectCameraWidget::setCurrentDevice()
{
    // Only a stored camera is chosen; otherwise the library keeps the camera it has.
    const QString saved = getSelectDevImpl();
    const int stored = saved.isEmpty() ? -1 : m_devCombo->findText(saved);
    if (stored < 0)
        return;
    m_devCombo->setCurrentIndex(stored);
    DeviceAccess::select(DeviceAccess::Camera, saved);
}

void DeviceDetectCameraWidget::beforeStartDevice()
{
    DeviceDetectBase::beforeStartDevice();
    if (m_devCombo->count() > 0) {
        if (!m_noneDevLabel->isHidden())
            showDisplayWidget();
    } else {
        showNoneDeviceLabel();
    }
}

bool DeviceDetectCameraWidget::startDeviceImpl()
{
    Zontra::IZoneFrame *frame = getZoneFrame();
    if (!frame || frame->start_local_preview() != 0)
        return false;
    // Registered only after the preview has started, so a failed start leaves no filter to remove.
    frame->add_local_video_filter(this);
    return true;
}

// Replaces the base version without calling it. The filter goes first so that no frame arrives
// after Clear() and leaves a stale picture; the placeholder returns even if no test was running.
void DeviceDetectCameraWidget::stopDetect()
{
    if (m_detecting) {
        if (Zontra::IZoneFrame *frame = getZoneFrame()) {
            frame->remove_local_video_filter(this);
            frame->stop_local_preview();
        }
        m_preview->Clear();
        m_detecting = false;
    }
    adjustState();
    showNoneDeviceLabel();
}

// Pure virtual in the base, so it needs a body; its caller, DeviceDetectBase::stopDetect(), is
// overridden here and does not reach it.
void DeviceDetectCameraWidget::stopDetectDevImpl() {}

// Runs on the video thread and so touches m_preview and no other widget. Each plane carries its
// own stride, because rows may be padded beyond the picture's width.
void DeviceDetectCameraWidget::on_local_video(uint8_t, const Zontra::VideoFrame &frame)
{
    const unsigned char *planes[3] = {frame.y, frame.u, frame.v};
    const int strides[3] = {frame.y_stride, frame.u_stride, frame.v_stride};
    m_preview->DisplayOneFrame(planes, strides, int(frame.width), int(frame.height));
}

void DeviceDetectCameraWidget::showNoneDeviceLabel()
{
    // replaceWidget() hands back the layout item of the widget taken out, which the caller owns;
    // deleting it leaves the widget itself alive.
    if (m_previewRow->indexOf(m_preview) >= 0)
        delete m_previewRow->replaceWidget(m_preview, m_noneDevLabel);
    m_noneDevLabel->show();
    m_preview->hide();
    if (m_mirrorBtn)
        m_mirrorBtn->hide();
}

void DeviceDetectCameraWidget::showDisplayWidget()
{
    if (m_previewRow->indexOf(m_noneDevLabel) >= 0)
        delete m_previewRow->replaceWidget(m_noneDevLabel, m_preview);
    m_noneDevLabel->hide();
    m_preview->show();
    // Made on the first preview, so m_mirrorBtn is null before that.
    if (!m_mirrorBtn)
        createFaceMirrorBtn();
    // Both are children of the page and overlap, so the preview has to lie below the button to
    // leave it visible and clickable.
    m_preview->stackUnder(m_mirrorBtn);
    m_mirrorBtn->show();
}

void DeviceDetectCameraWidget::createFaceMirrorBtn()
{
    m_mirrorBtn = new QPushButton(this);
    m_mirrorBtn->setObjectName(QStringLiteral("DeviceDetectCameraFaceMirrorBtn"));
    m_mirrorBtn->setFixedSize(18, 18);
    m_mirrorBtn->setToolTip(
        Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_FACE_MIRROR")));
    m_mirrorBtn->setCursor(Qt::PointingHandCursor);
    placeFaceMirrorBtn();
    connect(m_mirrorBtn, &QPushButton::clicked, this, &DeviceDetectCameraWidget::setFaceMirror);
}

void DeviceDetectCameraWidget::placeFaceMirrorBtn()
{
    // The button sits in the preview's bottom-right corner, wherever the layout puts it.
    const QRect preview = m_preview->geometry();
    // A 160x120 preview at (100, 200) puts the 18x18 button at (242, 302).
    m_mirrorBtn->move(preview.x() + preview.width() - m_mirrorBtn->width(),
                      preview.y() + preview.height() - m_mirrorBtn->height());
}

bool DeviceDetectCameraWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is installed before the button exists, hence the null check. Following moves and
    // resizes is needed because the button is in no layout.
    if (watched == m_preview && m_mirrorBtn &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeFaceMirrorBtn();
    return DeviceDetectBase::eventFilter(watched, event);
}

// The button is not checkable, so the new state is the opposite of the stored one. Without a zone
// frame the setting still changes.
void DeviceDetectCameraWidget::setFaceMirror()
{
    GlobalConfig *config = GlobalConfig::GetInstance();
    const bool mirrored = !config->IsFaceMirrorEnabled();
    if (Zontra::IZoneFrame *frame = getZoneFrame())
        frame->set_mirror(mirrored);
    config->SetEnableFaceMirror(mirrored);
}

void DeviceDetectCameraWidget::setBeautyEnabled()
{
    // clicked arrives after the checkable button has toggled, so isChecked() is already the new
    // state.
    const bool on = m_beautyBtn->isChecked();
    GlobalConfig::GetInstance()->SetEnableFaceBeauty(on);
    if (Zontra::IZoneFrame *frame = getZoneFrame())
        frame->set_face_beauty(on);
    emit beautyOpenStateChanged(on);
}

void DeviceDetectCameraWidget::clearDetectFlag()
{
    clearDetectFlagBit(kCameraBit);
}

void DeviceDetectCameraWidget::setDetectFlag()
{
    setDetectFlagBit(kCameraBit);
}

int DeviceDetectCameraWidget::getDevCountImpl()
{
    return DeviceAccess::count(DeviceAccess::Camera);
}

int DeviceDetectCameraWidget::getDevNameImpl(int index, char *buffer)
{
    return DeviceAccess::name(DeviceAccess::Camera, index, buffer);
}

void DeviceDetectCameraWidget::setCurrentDevImpl(const char *utf8Name, unsigned length)
{
    DeviceAccess::selectUtf8(DeviceAccess::Camera, utf8Name, length);
}

QString DeviceDetectCameraWidget::getSelectDevImpl()
{
    return DeviceAccess::stored(DeviceAccess::Camera);
}

// Storing only affects which camera later refreshes choose; the switch itself is done by
// setCurrentDevImpl().
void DeviceDetectCameraWidget::setSelectDevImpl(const QString &name)
{
    DeviceAccess::store(DeviceAccess::Camera, name);
}

} // namespace LS
