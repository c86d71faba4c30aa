#pragma once

#include <QFrame>

class QGraphicsOpacityEffect;
class QLabel;
class QParallelAnimationGroup;

namespace LS {

class DownloadHelper;
class RoundImgLabel;
struct GetGiftItemNotifyResp;

// The pop-up that tells the class a student has reached the chosen gift: it slides in
// at the top of its parent, stays three seconds, fades out and deletes itself.
class CongratulationWidget : public QFrame
{
    Q_OBJECT
public:
    CongratulationWidget(const GetGiftItemNotifyResp &resp, QWidget *parent);

    void reset(const GetGiftItemNotifyResp &resp);
    void startHide();

signals:
    void closed();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void onImgDownloadDone(QString filePath);

private:
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QParallelAnimationGroup *m_entrance = nullptr;
    RoundImgLabel *m_picture = nullptr;
    QLabel *m_text = nullptr;
    DownloadHelper *m_download = nullptr;
    bool m_shown = false;
    bool m_hiding = false;
};

} // namespace LS
