#pragma once

#include <QFrame>

class QComboBox;

namespace LS {

// The camera row of the classroom's device popup: only the device list. Showing the row
// re-reads the cameras.
class CameraSelectionWidget : public QFrame
{
    Q_OBJECT

public:
    explicit CameraSelectionWidget(QWidget *parent = nullptr);

    QComboBox *deviceList() const { return m_devCombo; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshDevice();
    void setDefaultDevice();
    void onDeviceChanged(const QString &name);

    bool m_refreshing = false;
    QComboBox *m_devCombo = nullptr;
};

} // namespace LS
