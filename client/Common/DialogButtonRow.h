#pragma once

#include <functional>

class QHBoxLayout;
class QRect;
class QPushButton;
class QString;
class QWidget;

namespace LS {

class MaskLayerDlg;

// The confirm and cancel buttons that the stock boxes put at their foot.
struct DialogButtonRow
{
    enum Flag { Confirm = 1, Cancel = 2 };

    // Builds a centred row holding confirm ("CommonBtn1", the default button)
    // and cancel ("CommonBtn2") 30 pixels apart. A button whose flag is not set
    // is hidden; empty texts leave "IDS_CONFIRM" and "IDS_CANCEL".
    DialogButtonRow(QWidget *parent,
                    int flags,
                    const QString &confirmText,
                    const QString &cancelText);

    // Shows a box that deletes itself once answered, running the matching
    // callback (when not empty) directly on accept or reject.
    static void ShowAnswerBox(MaskLayerDlg *box,
                              QWidget *parent,
                              const QRect &maskRect,
                              const std::function<void()> &onConfirm,
                              const std::function<void()> &onCancel);

    QHBoxLayout *layout = nullptr;
    QPushButton *confirm = nullptr;
    QPushButton *cancel = nullptr;
};

} // namespace LS
