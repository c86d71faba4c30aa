#pragma once

#include "Common/ShadowDlg.h"

#include <QPointer>

namespace LS {

// A dialog that darkens its parent with a mask frame while it is visible: the
// base of the client's modal boxes.
class MaskLayerDlg : public ShadowDlg
{
    Q_OBJECT
public:
    explicit MaskLayerDlg(QWidget *parent = nullptr);
    ~MaskLayerDlg() override;

    void SetMaskEnabled(bool enabled) { m_maskEnabled = enabled; }
    // The mask always covers the parent as placed at construction.
    void SetMaskRect(const QRect &) {}
    void setParent(QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_maskEnabled = true;
    // The mask belongs to the parent, which may be destroyed first.
    QPointer<QFrame> m_maskFrame;
};

} // namespace LS
