/*
 * Paints a magnifier that keeps beside the pointer within the overlay that is its parent. Two
 * slots feed it: onPostionChange moves it and schedules a repaint, while onSizeChange just stores
 * the numbers for the next paint. Painting cuts a piece out of the shared grabbed picture,
 * enlarges it and writes the selection's size and the pixel's colour below.
 */
#include "OEAmplifier.h"

#include "Base/Locale.h"
#include "OECommonHelper.h"

#include <QPainter>
#include <QPixmap>

namespace {

// Half the magnified piece: 30 x 22 pixels around the pointer.
constexpr int kReachX = 15;
constexpr int kReachY = 11;

} // namespace

OEAmplifier::OEAmplifier(std::shared_ptr<QPixmap> picture, QWidget *parent)
    : QWidget(parent), m_picture(std::move(picture))
{
    // One factor for both directions keeps the widget square. On a desktop 1080 pixels high it is
    // 130 x 130: 90 for the image and 40 for the two lines of text.
    const float power = OECommonHelper::getWindowHeightMultiplyingPower();
    m_side = int(130 * power);
    m_imageHeight = int(90 * power);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setMouseTracking(true);
    setFixedSize(m_side, m_side);
    hide();
}

void OEAmplifier::onSizeChange(int w, int h)
{
    m_selectionSize = QSize(w, h);
}

void OEAmplifier::onPostionChange(int x, int y)
{
    m_pointer = QPoint(x, y);
    raise();
    const QWidget *overlay = parentWidget();
    // With an overlay 1920 wide, a side of 130 and x = 1800, 1800 + 134 passes 1920, so the left
    // edge goes to 1800 - 134 = 1666.
    const int areaWidth = overlay ? overlay->width() : 0;
    const int areaHeight = overlay ? overlay->height() : 0;
    // Right of and below the pointer, flipped to the other side at the right and bottom.
    const int left = areaWidth < x + m_side + 4 ? x - m_side - 4 : x + 4;
    const int top = areaHeight < y + m_side + 26 ? y - m_side - 26 : y + 26;
    move(left, top);
    update();
}

QString OEAmplifier::sizeText() const
{
    return QStringLiteral("%1%2%3").arg(
        QString::number(m_selectionSize.width()),
        LS::Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_MULTIPLY")),
        QString::number(m_selectionSize.height()));
}

QString OEAmplifier::colourText() const
{
    QColor colour(Qt::black);
    if (m_picture && !m_picture->isNull()) {
        // The picture is in device pixels, the pointer in widget coordinates: at a ratio of 2,
        // pointer (100, 50) reads pixel (200, 100).
        const int d = devicePixelRatio();
        colour =
            m_picture->copy(d * m_pointer.x(), d * m_pointer.y(), 1, 1).toImage().pixelColor(0, 0);
    }
    return QStringLiteral("RGB:(%1,%2,%3)")
        .arg(QString::number(colour.red()), QString::number(colour.green()),
             QString::number(colour.blue()));
}

void OEAmplifier::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 160));

    const int d = devicePixelRatio();
    const QWidget *overlay = parentWidget();
    const int px = m_pointer.x(), py = m_pointer.y();
    // Near the overlay's edges the piece would leave the picture: the area stays dark.
    if (m_picture && overlay && px >= kReachX + 1 && px + kReachX < overlay->width() &&
        py >= kReachY + 1 && py + kReachY < overlay->height()) {
        // On a 1080-high desktop this stretches 30 x 22 pixels to 130 x 90, about four times each
        // way. The fast transformation leaves hard-edged blocks instead of blurring them.
        QPixmap piece =
            m_picture
                ->copy(d * (px - kReachX), d * (py - kReachY), d * 2 * kReachX, d * 2 * kReachY)
                .scaled(m_side * d, m_imageHeight * d, Qt::IgnoreAspectRatio,
                        Qt::FastTransformation);
        // Makes the device-sized piece cover m_side x m_imageHeight when drawn.
        piece.setDevicePixelRatio(d);
        painter.drawPixmap(0, 0, piece);
    }

    painter.setPen(QPen(QColor(0, 180, 255, 180), 4));
    painter.drawLine(m_side / 2, 0, m_side / 2, m_imageHeight - 4);
    painter.drawLine(0, m_imageHeight / 2, m_side, m_imageHeight / 2);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(QRect(QPoint(2, 2), QPoint(m_side - 3, m_imageHeight - 3)));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(QRect(QPoint(0, 0), QPoint(m_side - 2, m_side - 2)));

    // Ten pixels, as ten points are on a 72 dpi desktop: at 96 dpi ten points would push
    // the colour readout past the magnifier's right edge.
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(6, m_imageHeight + 14, sizeText());
    painter.drawText(6, m_imageHeight + 27, colourText());
}
