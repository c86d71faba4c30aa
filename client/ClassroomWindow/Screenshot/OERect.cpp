/*
 * Paints a selection's size on a small translucent label. One slot places it at the selection's
 * top-left corner, the other sets the text and hides the label while the selection is empty.
 */
#include "OERect.h"

#include "Base/Locale.h"
#include "OECommonHelper.h"

#include <QPainter>
#include <QPixmap>

OERect::OERect(QWidget *parent) : QWidget(parent)
{
    const float power = OECommonHelper::getWindowHeightMultiplyingPower();
    setFixedSize(int(95 * power), int(20 * power));
    m_background = std::make_shared<QPixmap>(size());
    m_background->fill(QColor(8, 8, 8, 160));
    hide();
}

void OERect::onPostionChange(int x, int y)
{
    x = qMax(x, 0);
    y = qMax(y, 0);
    // With a height of 20, y = 100 puts the label at 79. At y = 10 it would start at -11, so it
    // sits inside the selection at 10.
    const int above = y - height() - 1;
    move(x, above < 0 ? y : above);
    raise();
}

void OERect::onSizeChange(int w, int h)
{
    m_text = QStringLiteral("%1 %2 %3")
                 .arg(QString::number(w),
                      LS::Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_MULTIPLY")),
                      QString::number(h));
    if (w == 0 || h == 0) {
        hide();
        return;
    }
    show();
    update();
}

void OERect::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.drawPixmap(rect(), *m_background);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, width(), height()), Qt::AlignCenter, m_text);
}
