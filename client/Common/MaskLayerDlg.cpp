#include "MaskLayerDlg.h"

#include "Common/MaskLayerFrame.h"

#include <QFrame>

namespace LS {

MaskLayerDlg::MaskLayerDlg(QWidget *parent)
    : ShadowDlg(parent), m_maskFrame(MaskLayerFrame::Create(parent))
{
}

MaskLayerDlg::~MaskLayerDlg()
{
    delete m_maskFrame.data();
}

void MaskLayerDlg::setParent(QWidget *parent)
{
    m_maskFrame = MaskLayerFrame::Attach(m_maskFrame, parent);
    // The plain QWidget::setParent(QWidget*) drops the window type, which would
    // embed the box inside the parent it is meant to stand above.
    QWidget::setParent(parent, windowFlags());
}

void MaskLayerDlg::showEvent(QShowEvent *event)
{
    if (m_maskEnabled && m_maskFrame) {
        m_maskFrame->raise();
        m_maskFrame->show();
    }
    ShadowDlg::showEvent(event);
}

void MaskLayerDlg::hideEvent(QHideEvent *event)
{
    if (m_maskEnabled && m_maskFrame)
        m_maskFrame->hide();
    ShadowDlg::hideEvent(event);
}

} // namespace LS
