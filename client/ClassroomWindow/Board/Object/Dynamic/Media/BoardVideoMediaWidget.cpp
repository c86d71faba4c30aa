/*
 * Draws the resting state of a board video: a picture of fixed size with a play button, or a
 * failure panel in its place. Button clicks leave as the base widget's signals, and the setters
 * bring the state back. The label's painting is taken over by an event filter, and starting
 * playback hides the parent item rather than this widget alone.
 */
#include "BoardVideoMediaWidget.h"

#include "Base/Locale.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace LS {

BoardVideoMediaWidget::BoardVideoMediaWidget(QGraphicsItem *parent) : BoardMediaWidget(parent)
{
    auto *frame = new QFrame;
    m_frame = frame;
    frame->setObjectName(QStringLiteral("VideoFrame"));
    frame->setAttribute(Qt::WA_TranslucentBackground);
    frame->setFixedSize(256, 144);
    frame->setCursor(Qt::SizeAllCursor);

    m_pictureLabel = new QLabel(frame);
    m_pictureLabel->setGeometry(0, 0, 256, 144);
    m_pictureLabel->setScaledContents(true);
    m_pictureLabel->setPixmap(QPixmap(QStringLiteral(":/Image/Multimedia/VideoIcon.png")));
    // Lets eventFilter do the painting of the label.
    m_pictureLabel->installEventFilter(this);

    m_playButton = new QPushButton(frame);
    m_playButton->setObjectName(QStringLiteral("VideoPlayButton"));
    // Centred to within a pixel: (256 - 61) / 2 is 97.5 and (144 - 61) / 2 is 41.5.
    m_playButton->setGeometry(97, 41, 61, 61);
    m_playButton->setCursor(Qt::PointingHandCursor);
    connect(m_playButton, &QPushButton::clicked, this, &BoardMediaWidget::playButtonClicked);

    setWidget(frame);
}

// A file that cannot be loaded gives a null pixmap, and the label then paints nothing.
void BoardVideoMediaWidget::setIcon(const QString &path)
{
    m_pictureLabel->setPixmap(QPixmap(path));
}

// Position, length, loop and end have no display on a resting video, so these setters are empty.
void BoardVideoMediaWidget::setPos(int) {}

void BoardVideoMediaWidget::setTime(int) {}

void BoardVideoMediaWidget::setLoop(bool) {}

void BoardVideoMediaWidget::setFinished(bool) {}

void BoardVideoMediaWidget::setFailed(bool failed, const QString &tip)
{
    // The panel is built at the first failure only; clearing a failure that never happened just
    // shows the play button.
    if (failed && !m_failPanel)
        makeFailPanel();
    if (m_failPanel) {
        // Found by object name, which must match the one given in makeFailPanel, since the result
        // is used without a test.
        m_failPanel->findChild<QLabel *>(QStringLiteral("VideoFailTip"))->setText(failureText(tip));
        // Also needed for a new panel: a child added to a frame already on show stays hidden until
        // it is shown explicitly.
        m_failPanel->setVisible(failed);
    }
    m_playButton->setHidden(failed);
}

void BoardVideoMediaWidget::makeFailPanel()
{
    Locale *texts = Locale::GetInstance();
    m_failPanel = new QFrame(m_frame);
    m_failPanel->setObjectName(QStringLiteral("VideoFailPanel"));
    m_failPanel->setGeometry(m_frame->rect());
    auto *icon = new QLabel(m_failPanel);
    icon->setObjectName(QStringLiteral("VideoFailIcon"));
    icon->setFixedSize(62, 48);
    auto *tip = new QLabel(m_failPanel);
    tip->setObjectName(QStringLiteral("VideoFailTip"));
    auto *reload =
        new QPushButton(texts->GetStringFromID(QStringLiteral("IDS_RELOAD")), m_failPanel);
    reload->setObjectName(QStringLiteral("CommonBtn1"));
    reload->setFixedSize(88, 28);
    reload->setCursor(Qt::PointingHandCursor);
    connect(reload, &QPushButton::clicked, this, &BoardMediaWidget::reloadButtonClicked);

    // The stretches at both ends keep icon, tip and button centred vertically. Apart from the tip
    // they take 48 + 6 + 10 + 28 = 92 of the 144 available.
    auto *layout = new QVBoxLayout(m_failPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    layout->addWidget(tip, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(reload, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void BoardVideoMediaWidget::setPlay(bool play)
{
    // While it plays, its player window shows the video instead.
    QGraphicsItem *object = parentItem();
    // Without a parent item there is nothing to hide, and the call has no effect.
    if (!object)
        return;
    object->setVisible(!play);
    object->setOpacity(play ? 0 : 1);
}

void BoardVideoMediaWidget::setName(const QString &name)
{
    // There is no name label here, so the name appears as a tooltip.
    setToolTip(name);
}

bool BoardVideoMediaWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Only the label's paint event is replaced. Returning true for it below keeps the label from
    // painting itself as well.
    if (watched != m_pictureLabel || event->type() != QEvent::Paint)
        return BoardMediaWidget::eventFilter(watched, event);
    // Stretched over the whole label, whatever the picture's aspect.
    const QPixmap *picture = m_pictureLabel->pixmap();
    if (!picture || picture->isNull())
        return true;
    QPainter painter(m_pictureLabel);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 640x480 picture, for example, is squeezed to the label's 256x144.
    const QPixmap scaled =
        picture->scaled(m_pictureLabel->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_pictureLabel->style()->drawItemPixmap(&painter, m_pictureLabel->rect(), Qt::AlignCenter,
                                            scaled);
    return true;
}

} // namespace LS
