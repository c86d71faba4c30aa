#pragma once

#include "AnswerCardTeacher.h"

namespace LS {

class GadgetHttpHelper;

// Staff follow the card in the teacher's statistics window, read-only.
class AnswerCardAdmin : public AnswerCardTeacher
{
    Q_OBJECT
public:
    explicit AnswerCardAdmin(QObject *parent = nullptr);

    void initStatus(const LS::AnswerCardGadgetStatus &status, QWidget *widget) override;
    void showAnswerCard() override;
    void processSync(const LS::AnswerCardSyncCmd &cmd) override;
    void showStatisticsWidget(const LS::AnswerCardGadgetStatus &status) override;

private:
    GadgetHttpHelper *m_gadgetHelper = nullptr;
};

} // namespace LS
