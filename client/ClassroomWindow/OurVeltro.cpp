#include "OurVeltro.h"

namespace LS {

OurVeltro::OurVeltro(QWidget *parent) : MaskLayerDlg(parent)
{
    setObjectName(QStringLiteral("OurVeltro"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(610, 510);
    SetDisplayBtns(CloseBtn);
}

} // namespace LS
