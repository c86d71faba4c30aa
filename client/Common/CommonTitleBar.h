#pragma once

#include <QFrame>

class QLabel;

namespace LS {

// The 36-pixel title strip with a centred title at the top of boxes and panels.
class CommonTitleBar : public QFrame
{
    Q_OBJECT
public:
    explicit CommonTitleBar(QWidget *parent = nullptr);

    void SetTitle(const QString &title);
    void SetTitleObjectName(const QString &name);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void CenterLabel();

    QLabel *m_label = nullptr;
};

} // namespace LS
