/*
 * Builds a small banner that starts fully transparent, fills it with a sentence and a picture, and
 * runs its life by animation. The constructor makes the children and calls reset for the content;
 * the first show event starts the slide and fade-in and a timer for startHide, which fades out,
 * emits closed and then closes. Because closing deletes the object, an owner should treat closed
 * as the last moment to use it.
 */
#include "CongratulationWidget.h"

#include "ScorePictureSource.h"

#include "Base/Locale.h"
#include "Common/RoundImgLabel.h"
#include "Common/Sync/ForeignText.h"
#include "Http/Download/DownloadHelper.h"
#include "Http/Gadget/ScoreRecords.h"

#include <QFile>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QShowEvent>
#include <QTimer>

namespace LS {
namespace {

constexpr int kWidth = 235;
constexpr int kHeight = 50;
constexpr int kTextMaxWidth = 166;
constexpr int kEntranceMs = 250;
constexpr int kStayMs = 3000;
constexpr int kFadeMs = 200;
constexpr int kShownTop = 55;

const QString kDefaultPicture = QStringLiteral(":/Image/Score/default_img.png");

} // namespace

CongratulationWidget::CongratulationWidget(const GetGiftItemNotifyResp &resp, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("CongratulationWidget"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kWidth, kHeight);

    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);
    m_entrance = new QParallelAnimationGroup(this);

    m_picture = new RoundImgLabel(this);
    m_picture->setFixedSize(36, 36);
    m_picture->setRound(6, 6);
    m_picture->move(191, 8);
    m_picture->SetImgPath(kDefaultPicture);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("CongratulationWidget_line1"));
    // The name comes from another client: it is shown as it stands, never as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setMaximumWidth(kTextMaxWidth);
    m_text->move(15, 15);

    m_download = new DownloadHelper(this);
    connect(m_download, &DownloadHelper::signal_downloadFileSucceed, this,
            &CongratulationWidget::onImgDownloadDone);
    reset(resp);
}

void CongratulationWidget::reset(const GetGiftItemNotifyResp &resp)
{
    const QString line =
        Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_CONGRATULATION_SCORE"));
    // A long name is shortened so that the whole sentence still fits, and set apart so that
    // a right-to-left name leaves the words after it as they are.
    m_text->ensurePolished();
    // Measured only after polishing, since a style sheet may change the label's font.
    const QFontMetrics metrics = m_text->fontMetrics();
    // Room left for the name: if the sentence with an empty name takes 100 pixels, 166 - 100
    // leaves 66. A sentence wider than 166 gives a negative number, which the next line turns into
    // 0.
    const int nameWidth = kTextMaxWidth - metrics.horizontalAdvance(line.arg(QString()));
    const QString name = metrics.elidedText(resp.user_name, Qt::ElideRight, qMax(0, nameWidth));
    m_text->setText(line.arg(ForeignText::isolated(name)));
    m_text->adjustSize();

    const QString path = ScorePictureSource::localPath(resp.item_url);
    // With no local path the picture already shown stays, which is the default one after
    // construction.
    if (path.isEmpty())
        return;
    // A picture already on disk is used at once; otherwise onImgDownloadDone sets it when the
    // download ends.
    if (QFile::exists(path))
        m_picture->SetImgPath(path);
    else
        m_download->DownloadFile(resp.item_url, path);
}

void CongratulationWidget::onImgDownloadDone(QString filePath)
{
    m_picture->SetImgPath(filePath);
}

void CongratulationWidget::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    raise();
    // The entrance runs once; a parent shown again does not replay it.
    if (m_shown)
        return;
    m_shown = true;

    // Centred on the parent with whole-number halves: a parent 1000 wide gives 500 - 117 = 383.
    const int x = parentWidget() ? parentWidget()->width() / 2 - width() / 2 : 0;
    auto *slide = new QPropertyAnimation(this, "geometry", m_entrance);
    slide->setDuration(kEntranceMs);
    slide->setStartValue(QRect(x, 0, kWidth, kHeight));
    slide->setEndValue(QRect(x, kShownTop, kWidth, kHeight));
    auto *fade = new QPropertyAnimation(m_opacity, "opacity", m_entrance);
    fade->setDuration(kEntranceMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    m_entrance->addAnimation(slide);
    m_entrance->addAnimation(fade);
    m_entrance->start();
    // Counts from the start of the entrance, so the banner stands still for 2750 of the 3000 ms.
    QTimer::singleShot(kStayMs, this, &CongratulationWidget::startHide);
}

void CongratulationWidget::startHide()
{
    // A call made before the timer fires turns the timer's own call into a no-op, so closed is
    // emitted once.
    if (m_hiding)
        return;
    m_hiding = true;
    auto *fade = new QPropertyAnimation(m_opacity, "opacity", this);
    fade->setDuration(kFadeMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, this, [this] {
        // Emitted while the object still exists; close then deletes it through WA_DeleteOnClose.
        emit closed();
        close();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace LS
