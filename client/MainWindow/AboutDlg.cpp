#include "AboutDlg.h"

#include "MainWindow/MainWindow.h"

#include "ClassroomWindow/OurVeltro.h"
#include "Common/ClickableLabel.h"
#include "Common/ToastWidget.h"

#include "Base/LocaleText.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace LS {
namespace {

const QPoint kLogoPos(99, 72);
const int kLogoClicks = 3;
const int kAnimationMs = 500;
const int kRemarkMs = 1500;
const int kSpacePauseMs = 3000;
const int kSpacesForCredits = 3;

// The layout must already be set on a widget, which becomes the label's parent.
QLabel *centredLabel(QVBoxLayout *layout, const QString &content, const char *objectName)
{
    auto *label = new QLabel(content, layout->parentWidget());
    label->setObjectName(QLatin1String(objectName));
    layout->addWidget(label, 0, Qt::AlignHCenter);
    return label;
}

} // namespace

// Static, so it is shared by all dialogs of this class; showEvent() refills it.
int AboutDlg::s_logoClicksLeft = kLogoClicks;

AboutDlg::AboutDlg(QWidget *parent) : MaskLayerDlg(parent)
{
    setObjectName(QStringLiteral("AboutDlg"));
    setFixedSize(282, 400);
    SetDisplayBtns(CloseBtn);

    auto *layout = new QVBoxLayout(m_contentFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(165);
    layout->addSpacing(8);
    centredLabel(layout, text("IDS_APP_NAME"), "AboutDlgTitle");
    layout->addSpacing(55);
    centredLabel(layout, text("IDS_VERSION_NUM"), "AboutDlgVersion");
    layout->addSpacing(5);
    // The client's own version, whatever the text table says.
    centredLabel(layout, QStringLiteral("2.0.2.20"), "AboutDlgVersion");
    layout->addSpacing(40);
    centredLabel(layout, text("IDS_COPYRIGHT"), "AboutDlgAuthorize");
    layout->addStretch();

    // Outside the layout, so the animations may move it freely.
    m_logo = new ClickableLabel(m_contentFrame);
    m_logo->setObjectName(QStringLiteral("AboutDlgIcon"));
    m_logo->setFixedSize(80, 80);
    m_logo->setCursor(Qt::PointingHandCursor);
    m_logo->move(kLogoPos);

    connect(m_logo, &ClickableLabel::clicked, this, &AboutDlg::onIconClicked);
}

void AboutDlg::showEvent(QShowEvent *event)
{
    s_logoClicksLeft = kLogoClicks;
    // The third click leaves the logo below the dialog's edge, so it is put back for each showing.
    m_logo->move(kLogoPos);
    MaskLayerDlg::showEvent(event);
    // The space bar must reach the dialog, not the button that opened it.
    activateWindow();
    setFocus();
}

void AboutDlg::hideEvent(QHideEvent *event)
{
    m_spacePresses = 0;
    MaskLayerDlg::hideEvent(event);
}

void AboutDlg::onIconClicked()
{
    // Counting from 3: the first click shakes the logo, the second shakes it and shows a remark,
    // the third makes it fall, and later ones do nothing.
    const int clicksLeft = s_logoClicksLeft;
    if (clicksLeft == 0)
        return;
    s_logoClicksLeft = clicksLeft - 1;

    auto *animation = new QPropertyAnimation(m_logo, "pos", this);
    animation->setDuration(kAnimationMs);
    const QPoint from = m_logo->pos();
    if (clicksLeft >= 2) {
        // The logo swings from x 99 to 79, across to 119 and back to 99, staying at the same
        // height.
        animation->setStartValue(from);
        animation->setKeyValueAt(0.25, QPoint(79, 72));
        animation->setKeyValueAt(0.75, QPoint(119, 72));
        animation->setEndValue(from);
        animation->setEasingCurve(QEasingCurve::OutQuad);
        if (s_logoClicksLeft == 1)
            ToastWidget::Display(this, text("IDS_DONT_TOUCH_ME"), kRemarkMs);
    } else {
        animation->setStartValue(from);
        // The dialog is 400 high, so the logo ends at y 410, just out of sight.
        animation->setEndValue(QPoint(from.x(), height() + 10));
        animation->setEasingCurve(QEasingCurve::InBack);
        ToastWidget::Display(this, text("IDS_I_FLY_THE_COOP"), kRemarkMs);
    }
    // Each click creates a new animation, which deletes itself when it has finished.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void AboutDlg::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        const int before = m_spacePresses;
        m_spacePresses = before + 1;
        // Presses one and two find 0 and 1 here and start a timer; the third finds 2 and opens the
        // credits.
        if (before < kSpacesForCredits - 1) {
            // A longer pause between two presses starts the count again; a coarse
            // timer could fire late and let a longer pause count.
            const int expected = m_spacePresses;
            QTimer::singleShot(kSpacePauseMs, Qt::PreciseTimer, this, [this, expected] {
                // If another press came in the meantime the count has moved on, and this older
                // timer leaves it alone.
                if (m_spacePresses == expected)
                    m_spacePresses = 0;
            });
        } else {
            // The credits belong to the main window, not to this dialog, which closes right away;
            // closing hides it and so clears the count.
            auto *credits = new OurVeltro(MainWindow::GetMainWindow());
            credits->show();
            close();
        }
    }
    MaskLayerDlg::keyReleaseEvent(event);
}

} // namespace LS
