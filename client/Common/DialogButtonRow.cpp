/*
 * Creates the shared confirm and cancel buttons for the dialogs and, through ShowAnswerBox(),
 * turns a dialog's accept or reject into a caller's callback. The constructor gives back plain
 * pointers: the buttons belong to the parent passed in, while the layout has no parent until the
 * caller adds it to its own.
 */
#include "DialogButtonRow.h"

#include "Base/Locale.h"
#include "Common/MaskLayerDlg.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace LS {
namespace {

const QSize kBtnSize(98, 28);
const int kBtnSpacing = 30;

QPushButton *
makeButton(QWidget *parent, const char *name, const QString &text, const char *defaultKey)
{
    auto *btn = new QPushButton(parent);
    btn->setObjectName(QLatin1String(name));
    btn->setText(text.isEmpty() ? Locale::GetInstance()->GetStringFromID(QLatin1String(defaultKey))
                                : text);
    btn->setFixedSize(kBtnSize);
    // Makes the layout use the real widget rectangle, not one adjusted by the platform style,
    // which could shift the spacing.
    btn->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    return btn;
}

} // namespace

DialogButtonRow::DialogButtonRow(QWidget *parent,
                                 int flags,
                                 const QString &confirmText,
                                 const QString &cancelText)
{
    confirm = makeButton(parent, "CommonBtn1", confirmText, "IDS_CONFIRM");
    confirm->setDefault(true);
    cancel = makeButton(parent, "CommonBtn2", cancelText, "IDS_CANCEL");
    confirm->setVisible(flags & Confirm);
    cancel->setVisible(flags & Cancel);

    layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(confirm);
    // The gap is left out for a single button, which would otherwise sit off centre.
    if ((flags & Confirm) && (flags & Cancel))
        layout->addSpacing(kBtnSpacing);
    layout->addWidget(cancel);
    layout->addStretch();
}

void DialogButtonRow::ShowAnswerBox(MaskLayerDlg *box,
                                    QWidget *parent,
                                    const QRect &maskRect,
                                    const std::function<void()> &onConfirm,
                                    const std::function<void()> &onCancel)
{
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Without a valid maskRect the mask covers the whole parent: one of 800 x 600 gives (0, 0,
    // 800, 600). With no parent either, the invalid rectangle is passed on.
    box->SetMaskRect(!maskRect.isValid() && parent ? QRect(QPoint(0, 0), parent->size())
                                                   : maskRect);
    auto call = [](const std::function<void()> &callback) {
        // Copies the callback, as show() returns at once and the caller's object may be gone by
        // the time the user answers.
        return [callback] {
            if (callback)
                callback();
        };
    };
    QObject::connect(box, &QDialog::accepted, box, call(onConfirm), Qt::DirectConnection);
    QObject::connect(box, &QDialog::rejected, box, call(onCancel), Qt::DirectConnection);
    box->show();
}

} // namespace LS
