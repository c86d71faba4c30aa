#pragma once

#include "Common/ShadowDlg.h"

#include <QString>

#include <cstdint>

class QPushButton;

namespace LS {

class ScoreChooseGiftQmlView;
struct GetAvailableGiftListResponse;

// The student's choice of the gift to work towards. It has no window buttons: the
// controller closes it once the service has taken the choice.
class ScoreChooseGiftWidget : public ShadowDlg
{
    Q_OBJECT
public:
    ScoreChooseGiftWidget(const GetAvailableGiftListResponse &resp, QWidget *parent);

signals:
    void chooseDone(int64_t itemId);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void onSelectedItemChanged(QString itemId);

private:
    ScoreChooseGiftQmlView *m_giftView = nullptr;
    QPushButton *m_confirm = nullptr;
};

} // namespace LS
