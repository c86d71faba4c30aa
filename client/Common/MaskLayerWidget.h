#pragma once

#include <QFrame>
#include <QPointer>

namespace LS {

// A frame inside a window that darkens the rest of that window while visible.
class MaskLayerWidget : public QFrame
{
    Q_OBJECT
public:
    explicit MaskLayerWidget(QWidget *parent = nullptr);
    ~MaskLayerWidget() override;

    void SetMaskEnabled(bool enabled) { m_maskEnabled = enabled; }
    void SetMaskRect(const QRect &rect);
    void setParent(QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_maskEnabled = true;
    QPointer<QFrame> m_maskFrame;
};

} // namespace LS
