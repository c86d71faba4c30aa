#include "RebuildMask.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace LS {
namespace {

const int kFadeMs = 250;

} // namespace

RebuildMask::RebuildMask(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("RebuildMask"));
    m_content = new QWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(kFadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toReal();
        update();
    });
    connect(m_fade, &QAbstractAnimation::finished, this, [this] {
        endFade();
        if (!m_lifting)
            return;
        hide();
        deleteLater();
    });
}

bool RebuildMask::isFading() const
{
    return m_fade->state() == QAbstractAnimation::Running;
}

void RebuildMask::fadeIn()
{
    if (m_lifting) {
        // Lost again while lifting: the mask stays for the new rebuild.
        m_lifting = false;
        endFade();
        return;
    }
    if (isVisible())
        return;
    QWidget *window = parentWidget();
    // A window nobody sees gets its mask at once.
    if (!window || !window->isVisible()) {
        show();
        return;
    }
    m_beneath = window->grab(geometry());
    show();
    startFade(0.0, 1.0);
}

void RebuildMask::fadeOut()
{
    if (m_lifting)
        return;
    m_lifting = true;
    endFade();
    emit lifting();
    QWidget *window = parentWidget();
    if (!window || !window->isVisible() || !isVisible()) {
        hide();
        deleteLater();
        return;
    }
    // What lies beneath, without the mask; hidden and shown again before anything is painted.
    hide();
    m_beneath = window->grab(geometry());
    show();
    startFade(1.0, 0.0);
}

void RebuildMask::startFade(qreal from, qreal to)
{
    m_look = pictureOfMask();
    // The pictures stand for the content and cover the mask whole: nothing beneath the mask is
    // drawn while it fades.
    m_content->hide();
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_opacity = from;
    m_fade->setStartValue(from);
    m_fade->setEndValue(to);
    m_fade->start();
    update();
}

void RebuildMask::endFade()
{
    m_fade->stop();
    m_beneath = QPixmap();
    m_look = QPixmap();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_content->show();
    update();
}

QPixmap RebuildMask::pictureOfMask()
{
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    // Without the window's background: the mask's own is translucent.
    render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

void RebuildMask::paintEvent(QPaintEvent *event)
{
    if (!isFading()) {
        QFrame::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_beneath);
    painter.setOpacity(m_opacity);
    painter.drawPixmap(0, 0, m_look);
}

void RebuildMask::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The pictures are of the former size: the fade ends where it would have.
    if (isFading())
        m_fade->setCurrentTime(m_fade->duration());
}

} // namespace LS
