/*
 * Centres a push button on a larger back plate and reports clicks on either through one signal.
 * That signal also clears the badge, so the owner only has to count messages up.
 */
#include "CustomChatBtn.h"

#include "ChatCountView.h"

#include <QPushButton>

namespace LS {

CustomChatBtn::CustomChatBtn(QWidget *parent) : QFrame(parent)
{
    setFixedSize(55, 55);
    m_backView = new QFrame(this);
    m_backView->setObjectName(QStringLiteral("ScreenShareChatBtnBackView"));
    m_backView->setFixedSize(35, 35);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("ScreenShareChatBtn"));
    m_button->setFixedSize(19, 20);
    m_button->setCursor(Qt::PointingHandCursor);
    m_countView = new ChatCountView(this);

    connect(m_button, &QPushButton::clicked, this, &CustomChatBtn::signal_clicked);
    connect(this, &CustomChatBtn::signal_clicked, m_countView, &ChatCountView::clearCount);
}

void CustomChatBtn::increaseCount()
{
    m_countView->increaseCount();
}

void CustomChatBtn::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // In the 55-pixel frame the 35-pixel plate lands at (55 - 35) / 2 = 10.
    for (QWidget *child : {static_cast<QWidget *>(m_backView), static_cast<QWidget *>(m_button)})
        child->move((width() - child->width()) / 2, (height() - child->height()) / 2);
    m_countView->move(width() - m_countView->width(), 0);
}

void CustomChatBtn::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // The push button accepts a left release itself, so such a click does not arrive here as well
    // and is signalled once.
    emit signal_clicked();
}

} // namespace LS
