/*
 * Shows a dialog of score cards above a summary with the current score, the gap to the target and
 * a progress bar. Construction winds the numbers back to the score before these cards, and each
 * flip reported by the card view adds its score again, so the summary climbs as the cards turn.
 * The window button stays hidden until the last flip. After it, either the gift page takes the
 * place of the cards or allCardFlipped is emitted, depending on the scores in the stored response.
 */
#include "ScoreCardListWidget.h"

#include "ScoreCardListQmlView.h"

#include "Base/LocaleText.h"
#include "ClassroomWindow/Score/ScorePictureSource.h"
#include "Common/AnimatedProgressBar.h"
#include "Common/CommonTitleBar.h"
#include "Common/Media/MediaPlayer.h"
#include "Common/PlainLabel.h"
#include "Common/RoundImgLabel.h"
#include "Http/Download/DownloadHelper.h"

#include <QDebug>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace LS {
namespace {

const QString kDefaultPicture = QStringLiteral(":/Image/Score/default_img.png");
// A URL, hence the qrc: form; the picture above is a file path and uses the :/ form of the same
// resource system.
const QString kCardSound = QStringLiteral("qrc:/sound/score_card.mp3");

// Sizes the label to its text, because the summary places its captions with move() and has no
// layout to do so.
QLabel *caption(const QString &text, const char *name, QWidget *parent)
{
    auto *label = PlainLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->adjustSize();
    return label;
}

// The picture's file when it is already here, else the default picture.
QString presentPicture(const QString &url)
{
    const QString path = ScorePictureSource::localPath(url);
    return !path.isEmpty() && QFile::exists(path) ? path : kDefaultPicture;
}

} // namespace

ScoreCardListWidget::ScoreCardListWidget(const GetScoreCardNotifyResp &resp, QWidget *parent)
    : ShadowDlg(parent), m_resp(resp)
{
    // Both objects must exist before initUI, which lays out the card view and may start a download
    // through initSummary.
    m_cardView = new ScoreCardListQmlView(resp.score_list, m_contentFrame);
    m_download = new DownloadHelper(this);
    initUI(resp);
}

void ScoreCardListWidget::initUI(const GetScoreCardNotifyResp &resp)
{
    SetDisplayBtns(CloseBtn);
    SetBtnVisible(false);
    setFixedSize(620, 420);
    // Closing destroys the dialog and its children, so a pointer to it must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *titleBar = new CommonTitleBar(m_contentFrame);
    titleBar->SetTitle(text("IDS_SCORE_REWARD"));
    m_cardView->setFixedSize(571, 220);

    m_summary = new QFrame(m_contentFrame);
    m_summary->setObjectName(QStringLiteral("ScoreCardListWidget_summary"));
    m_summary->setFixedSize(571, 110);
    initSummary(resp);

    // Kept as a member because onTargetReached later swaps the card view for the gift page in this
    // layout.
    m_column = new QVBoxLayout(m_contentFrame);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(titleBar);
    m_column->addSpacing(8);
    m_column->addWidget(m_cardView, 0, Qt::AlignHCenter);
    m_column->addSpacing(20);
    m_column->addWidget(m_summary, 0, Qt::AlignHCenter);
    m_column->addStretch();

    connect(m_cardView, &ScoreCardListQmlView::cardFlipped, this,
            &ScoreCardListWidget::onCardFlipped);
    connect(m_cardView, &ScoreCardListQmlView::playMusic, this, &ScoreCardListWidget::onPlayMusic);
}

void ScoreCardListWidget::initSummary(const GetScoreCardNotifyResp &resp)
{
    m_picture = new RoundImgLabel(m_summary);
    m_picture->setFixedSize(82, 82);
    m_picture->setRound(6, 6);
    const QString path = ScorePictureSource::localPath(resp.item_url);
    if (!path.isEmpty() && QFile::exists(path)) {
        m_picture->SetImgPath(path);
    } else {
        m_picture->SetImgPath(kDefaultPicture);
        // An empty path leaves nowhere to store a download, so the default picture stays.
        if (!path.isEmpty()) {
            // Connected before the download starts, so that an early success is not missed. This
            // helper fetches a single picture, so the reported path can go straight to the label.
            connect(m_download, &DownloadHelper::signal_downloadFileSucceed, m_picture,
                    &RoundImgLabel::SetImgPath);
            m_download->DownloadFile(resp.item_url, path);
        }
    }

    m_progress = new AnimatedProgressBar(m_summary);
    m_progress->setObjectName(QStringLiteral("ScoreProgressBar"));
    m_progress->setFixedSize(430, 10);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, resp.max_score);

    caption(text("IDS_CURRENT_SCORE"), "ScoreCardListWidget_msg", m_summary)->move(16, 21);
    caption(text("IDS_DIFF"), "ScoreCardListWidget_msg", m_summary)->move(16, 67);
    caption(text("IDS_SCORE"), "ScoreCardListWidget_msg", m_summary)->move(92, 67);
    caption(text("IDS_NEED_SCORE").arg(resp.max_score), "ScoreCardListWidget_msg", m_summary)
        ->move(355, 21);
    m_currentNumber = caption(QString(), "ScoreCardListWidget_number", m_summary);
    m_diffNumber = caption(QString(), "ScoreCardListWidget_number", m_summary);

    // The numbers start from the score before these cards.
    qint64 sum = 0;
    for (uint score : resp.score_list)
        sum += score;
    // The two numbers always add up to max_score. With curr_score 120, max_score 100 and cards of
    // 10, 20 and 30, they start at 60 and 40; the flips give 70 and 30, 90 and 10, then 120 and
    // -20.
    m_currentScore = int(resp.curr_score - sum);
    m_diffScore = int(sum + resp.max_score - resp.curr_score);
    showScores();
    placeSummary();
}

// Past the target the difference reads 0 and the bar stays full.
void ScoreCardListWidget::showScores()
{
    m_progress->setValue(qBound(0, m_currentScore, m_resp.max_score));
    m_currentNumber->setText(QString::number(m_currentScore));
    // No layout resizes these labels, so without this a number that grows from 90 to 120 could be
    // cut off.
    m_currentNumber->adjustSize();
    m_diffNumber->setText(QString::number(qMax(0, m_diffScore)));
    m_diffNumber->adjustSize();
}

// Sets by hand the positions of the summary's children, which no layout manages. paintEvent
// repeats it before painting; a child already in its place is left as it is.
void ScoreCardListWidget::placeSummary()
{
    m_picture->move(473, 15);
    m_progress->move(16, 50);
    m_currentNumber->move(86, 20);
    m_diffNumber->move(50, 66);
}

void ScoreCardListWidget::paintEvent(QPaintEvent *event)
{
    placeSummary();
    ShadowDlg::paintEvent(event);
}

void ScoreCardListWidget::onCardFlipped(int score)
{
    const int total = m_resp.score_list.size();
    // Flips beyond the number of cards are not counted, so the closing steps below run a single
    // time.
    if (m_flippedCount >= total)
        return;
    ++m_flippedCount;
    m_currentScore += score;
    m_diffScore -= score;
    showScores();
    qInfo().noquote().nospace() << "ScoreCardListWidget::onCardFlipped "
                                << "currentScore :" << m_currentScore
                                << " diffScore :" << qMax(0, m_diffScore)
                                << " flippedCount :" << m_flippedCount << " totalCount: " << total;
    if (m_flippedCount < total)
        return;
    SetBtnVisible(true);
    // Decided by the response's curr_score, not by the running m_currentScore, so the outcome was
    // fixed before the first flip.
    if (targetReached())
        onTargetReached();
    else
        emit allCardFlipped();
}

// Builds the gift page at the size of the card view, so that the summary beneath keeps its place.
// The picture is looked up again, as its download may have finished while the cards were being
// turned.
void ScoreCardListWidget::onTargetReached()
{
    auto *page = new QFrame(m_contentFrame);
    page->setObjectName(QStringLiteral("ScoreCardListWidget_cgra"));
    page->setFixedSize(571, 220);

    auto *picture = new RoundImgLabel(page);
    picture->setFixedSize(130, 130);
    picture->setRound(6, 6);
    picture->SetImgPath(presentPicture(m_resp.item_url));
    QLabel *name = caption(m_resp.item_name, "ScoreCardListWidget_msg1", page);
    QLabel *wish = caption(text("IDS_CONGRATULATION_U_GET_GIFT"), "ScoreCardListWidget_msg2", page);

    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(0);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(13);
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addSpacing(5);
    column->addWidget(wish, 0, Qt::AlignHCenter);
    column->addStretch();

    // replaceWidget hands back the old layout item, which the caller must delete; the card view
    // itself survives that and has to be hidden. It is not deleted, since its own signal may be
    // the one being handled here.
    delete m_column->replaceWidget(m_cardView, page);
    m_cardView->hide();
    page->show();
    emit targetScoreReached();
}

// Each click plays its own copy, so quick clicks overlap.
void ScoreCardListWidget::onPlayMusic()
{
    MediaPlayer *player = MediaPlayer::create(this);
    // The player frees itself at the end of the sound or on an error; without the second
    // connection a failed one would linger.
    connect(player, &MediaPlayer::endOfMedia, player, &QObject::deleteLater);
    connect(player, &MediaPlayer::error, player, &QObject::deleteLater);
    player->setSource(kCardSound);
    player->play();
}

} // namespace LS
