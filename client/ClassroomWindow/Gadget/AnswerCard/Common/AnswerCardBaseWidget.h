#pragma once

#include "Common/ShadowDlg.h"

namespace LS {

// Base of the answer card's windows: a shadowed dialog dragged by its top strip that
// stays visible when the classroom enters or leaves full screen.
class AnswerCardBaseWidget : public ShadowDlg
{
    Q_OBJECT
public:
    explicit AnswerCardBaseWidget(QWidget *parent = nullptr);
};

} // namespace LS
