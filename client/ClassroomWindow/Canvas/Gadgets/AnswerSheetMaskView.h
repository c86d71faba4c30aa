#pragma once

#include <QFrame>

namespace LS {

// Dims the courseware under a running answer sheet.
class AnswerSheetMaskView : public QFrame
{
    Q_OBJECT
public:
    explicit AnswerSheetMaskView(QWidget *parent);
};

} // namespace LS
