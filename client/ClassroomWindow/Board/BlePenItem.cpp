/*
 * Builds a fixed-size row with a name on the left and room for one state mark on the right, either
 * an animation or a still image. The constructor creates both marks hidden and then goes through
 * SetPenName and SetPenState, the same calls that later updates use. Hovering changes only the
 * background, and releasing the left button emits a click signal that carries no data, so the
 * receiver has to know which row sent it.
 */
#include "BlePenItem.h"

#include "Common/MovieLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>

namespace LS {

namespace {

const int kMarkSize = 10;
// With a row width of 127 the name gets 127 - 2 * 15 - 10 - 4 = 83 pixels.
const int kSideSpace = 15;
// Room for a name beside one mark, with a small gap before it.
const int kNameWidth = BlePenItem::kWidth - 2 * kSideSpace - kMarkSize - 4;

} // namespace

BlePenItem::BlePenItem(const BleItemData &data, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("BlePenItem"));
    setFixedSize(kWidth, kHeight);

    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("BlePenItemNameLabel"));

    m_connectingLabel = new MovieLabel(this);
    m_connectingLabel->setFixedSize(kMarkSize, kMarkSize);
    // The label is the movie's parent and deletes it. The movie must be set before
    // HideConnectingLabel runs, which uses it without a check.
    auto *movie =
        new QMovie(QStringLiteral(":/Image/BlePen/loading.gif"), QByteArray(), m_connectingLabel);
    movie->setScaledSize(QSize(kMarkSize, kMarkSize));
    m_connectingLabel->setMovie(movie);

    m_connectedLabel = new QLabel(this);
    m_connectedLabel->setObjectName(QStringLiteral("BlePenItemConnectedLabel"));
    m_connectedLabel->setFixedSize(kMarkSize, kMarkSize);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(kSideSpace);
    layout->addWidget(m_nameLabel);
    // Hidden widgets take no space in the layout, so whichever mark is visible sits at the same
    // place by the right margin.
    layout->addStretch();
    layout->addWidget(m_connectingLabel);
    layout->addWidget(m_connectedLabel);
    layout->addSpacing(kSideSpace);

    setHighlighted(false);
    SetPenName(data.name);
    HideConnectingLabel();
    m_connectedLabel->hide();
    SetPenState(data.state);
}

void BlePenItem::SetPenName(const QString &name)
{
    // A long name is shortened rather than pushed under the marks.
    m_nameLabel->ensurePolished();
    // Polishing first applies the style sheet's font, so the width is measured with the font that
    // is drawn.
    const QString shown = m_nameLabel->fontMetrics().elidedText(name, Qt::ElideRight, kNameWidth);
    m_nameLabel->setText(shown);
    // Only a shortened name gets a tooltip; an empty string removes one left by an earlier, longer
    // name.
    m_nameLabel->setToolTip(shown == name ? QString() : name);
}

void BlePenItem::SetPenState(BlePenState state)
{
    // Each case sets both marks, so any state can follow any other and the two are not shown
    // together.
    switch (state) {
    case BlePenNotConnected:
        HideConnectingLabel();
        m_connectedLabel->hide();
        break;
    case BlePenConnecting:
        ShowConnectingLabel();
        m_connectedLabel->hide();
        break;
    case BlePenConnected:
        HideConnectingLabel();
        m_connectedLabel->show();
        break;
    }
}

void BlePenItem::ShowConnectingLabel()
{
    // The label starts its animation whenever it becomes visible.
    m_connectingLabel->show();
}

void BlePenItem::HideConnectingLabel()
{
    m_connectingLabel->hide();
    // Stops the animation so that it does not keep producing frames for a hidden label.
    m_connectingLabel->movie()->stop();
}

void BlePenItem::enterEvent(QEvent *event)
{
    setHighlighted(true);
    QFrame::enterEvent(event);
}

void BlePenItem::leaveEvent(QEvent *event)
{
    setHighlighted(false);
    QFrame::leaveEvent(event);
}

void BlePenItem::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class is done with the event before the signal goes out, since a slot may remove
    // this row.
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit signal_itemClick();
}

void BlePenItem::setHighlighted(bool on)
{
    // The object name in the selector limits the background to the row itself; the labels inside
    // are QFrames too and would match a bare type selector.
    setStyleSheet(on ? QStringLiteral("QFrame#BlePenItem{background-color:rgba(255,255,255,0.1);}")
                     : QStringLiteral("QFrame#BlePenItem{background-color:rgba(0,0,0,0);}"));
}

} // namespace LS
