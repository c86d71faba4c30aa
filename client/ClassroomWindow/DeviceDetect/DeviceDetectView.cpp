#include "DeviceDetectView.h"

namespace LS {

DeviceDetectView::DeviceDetectView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("DeviceDetectView"));
}

void DeviceDetectView::Refresh()
{
    m_detecting = true;
}

void DeviceDetectView::Stop()
{
    m_detecting = false;
}

} // namespace LS
