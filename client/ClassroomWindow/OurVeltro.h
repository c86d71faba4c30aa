#pragma once

#include "Common/MaskLayerDlg.h"

namespace LS {

// The hidden credits window. For now its frame alone; the pictures, names and
// music come with the classroom's extras.
class OurVeltro : public MaskLayerDlg
{
    Q_OBJECT
public:
    explicit OurVeltro(QWidget *parent = nullptr);
};

} // namespace LS
