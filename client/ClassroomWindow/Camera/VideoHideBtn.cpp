/*
 * Two buttons share one 24-pixel square and take turns: a click emits the wanted state, then swaps
 * the visible button. The state changes through these clicks alone, starting from a shown strip.
 */
#include "VideoHideBtn.h"

#include "Base/Locale.h"

#include <QPushButton>

namespace LS {

namespace {

constexpr int kSide = 24;

QPushButton *makeButton(QWidget *parent, const char *name, const char *tip)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(kSide, kSide);
    button->setToolTip(Locale::GetInstance()->GetStringFromID(QLatin1String(tip)));
    return button;
}

} // namespace

VideoHideBtn::VideoHideBtn(QWidget *parent)
    : QFrame(parent)
    , m_hideButton(makeButton(this, "VideoHideBtn", "IDS_HIDE_HEAD"))
    , m_showButton(makeButton(this, "VideoShowBtn", "IDS_DISPLAY_HEAD"))
{
    setFixedSize(kSide, kSide);
    // Hidden explicitly, so that showing the frame later does not reveal both buttons on the same
    // spot.
    m_showButton->hide();
    connect(m_hideButton, &QPushButton::clicked, this, [this] {
        // Listeners run before the swap when directly connected; true asks for hiding, false for
        // showing.
        emit signal_hideClicked(true);
        m_hideButton->hide();
        m_showButton->show();
    });
    connect(m_showButton, &QPushButton::clicked, this, [this] {
        emit signal_hideClicked(false);
        m_showButton->hide();
        m_hideButton->show();
    });
}

} // namespace LS
