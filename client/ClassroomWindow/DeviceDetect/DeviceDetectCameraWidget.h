/*
 * Declares a card that is both a page of the detection screen and a receiver of local video
 * frames. The base class drives listing, testing and states through the protected hooks, while the
 * library calls on_local_video() for as long as the page is registered as a filter. Both threads
 * use m_preview, so it must be set before registration and stay valid until the filter is removed.
 */
#pragma once

#include "DeviceDetectBase.h"

#include "IVideoFilter.h"

class QHBoxLayout;

namespace LS {

class VideoDisplayOpenGLWidget;

// The camera card: opens a local preview of the chosen camera and offers the face-beauty
// and mirror switches. The preview's frames come on the library's video thread.
class DeviceDetectCameraWidget : public DeviceDetectBase, public Zontra::ILocalVideoFilter
{
    Q_OBJECT

public:
    explicit DeviceDetectCameraWidget(QWidget *parent = nullptr);
    ~DeviceDetectCameraWidget() override;

    // Handles the whole stop itself instead of going through stopDetectDevImpl().
    void stopDetect() override;

    QLabel *noneDeviceLabel() const { return m_noneDevLabel; }
    VideoDisplayOpenGLWidget *preview() const { return m_preview; }
    QPushButton *beautyButton() const { return m_beautyBtn; }
    // Null until a preview has been shown for the first time.
    QPushButton *mirrorButton() const { return m_mirrorBtn; }

    void on_local_video(uint8_t stream, const Zontra::VideoFrame &frame) override;

signals:
    void beautyOpenStateChanged(bool bopned);

protected slots:
    void setCurrentDevice() override;
    void setBeautyEnabled();
    void setFaceMirror();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool isShowDetectMsg() override;
    void beforeStartDevice() override;
    bool startDeviceImpl() override;
    void clearDetectFlag() override;
    void setDetectFlag() override;
    void createConnections() override;
    bool deviceFilter(const QString &name) const override;
    int getDevCountImpl() override;
    int getDevNameImpl(int index, char *buffer) override;
    void setCurrentDevImpl(const char *utf8Name, unsigned length) override;
    void stopDetectDevImpl() override;
    QString getSelectDevImpl() override;
    void setSelectDevImpl(const QString &name) override;

private:
    void showNoneDeviceLabel();
    void showDisplayWidget();
    void createFaceMirrorBtn();
    void placeFaceMirrorBtn();

    QLabel *m_noneDevLabel = nullptr;
    VideoDisplayOpenGLWidget *m_preview = nullptr; // set once, read on the video thread
    // Holds either m_noneDevLabel or m_preview, never both.
    QHBoxLayout *m_previewRow = nullptr;
    QPushButton *m_beautyBtn = nullptr;
    QPushButton *m_mirrorBtn = nullptr;
};

} // namespace LS
