#include "MaskLayerWidget.h"

#include "Common/MaskLayerFrame.h"

namespace LS {

MaskLayerWidget::MaskLayerWidget(QWidget *parent)
    : QFrame(parent), m_maskFrame(MaskLayerFrame::Create(parent))
{
}

MaskLayerWidget::~MaskLayerWidget()
{
    // The parent owns the mask; a panel deleted while shown must not leave it dark.
    if (m_maskFrame)
        m_maskFrame->hide();
}

void MaskLayerWidget::SetMaskRect(const QRect &rect)
{
    if (m_maskFrame)
        m_maskFrame->setGeometry(rect);
}

void MaskLayerWidget::setParent(QWidget *parent)
{
    m_maskFrame = MaskLayerFrame::Attach(m_maskFrame, parent);
    QWidget::setParent(parent);
}

void MaskLayerWidget::showEvent(QShowEvent *event)
{
    if (m_maskEnabled && m_maskFrame) {
        m_maskFrame->show();
        // The panel stays above its own mask.
        m_maskFrame->stackUnder(this);
    }
    QFrame::showEvent(event);
}

void MaskLayerWidget::hideEvent(QHideEvent *event)
{
    if (m_maskEnabled && m_maskFrame)
        m_maskFrame->hide();
    QFrame::hideEvent(event);
}

} // namespace LS
