/*
 * Builds a fixed row of buttons from a table and turns their clicks into signals. Table buttons go
 * into the hash that setProhibit() walks, while the staff button is kept out of it, so a ban
 * cannot lock the control that lifts it. setIdentity(true) has to run before setGlobalProhibit(),
 * which does nothing until the staff button exists.
 */
#include "ChatToolbarView.h"

#include "Base/LocaleText.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

namespace LS {

namespace {

constexpr int kButtonSize = 26;

struct ToolButtonRow
{
    int id;
    const char *objectName;
    const char *tooltipKey;
};

const ToolButtonRow kToolButtons[] = {
    {ChatToolbarView::EmotionButton, "ChatEmotionButton", "IDS_EMOJI"},
};

QPushButton *makeButton(QWidget *parent, const char *objectName)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setCursor(Qt::PointingHandCursor);
    // Clicks leave the keyboard focus where it was, so typing can go on.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

ChatToolbarView::ChatToolbarView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChatToolbarView"));
    setFixedSize(270, 40);
    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(10);
    m_layout->setContentsMargins(13, 7, 13, 7);
    for (const ToolButtonRow &row : kToolButtons) {
        QPushButton *button = makeButton(this, row.objectName);
        button->setToolTip(text(row.tooltipKey));
        m_layout->addWidget(button);
        m_buttons.insert(row.id, button);
        const int id = row.id;
        connect(button, &QPushButton::clicked, this, [this, id] { emit toolButtonClicked(id); });
    }
    // The stretch takes the spare width, so a button appended later by setIdentity() lands at the
    // right end.
    m_layout->addStretch();
}

void ChatToolbarView::setIdentity(bool staff)
{
    if (!staff || m_prohibitButton)
        return;
    m_prohibitButton = makeButton(this, "ChatProhibitButton");
    m_prohibitButton->setCheckable(true);
    m_prohibitButton->setToolTip(text("IDS_GLOBAL_PROHIBIT_ON"));
    m_layout->addWidget(m_prohibitButton);
    // clicked() does not fire for the setChecked() call in setGlobalProhibit(), so a state pushed
    // in from outside is not sent back as a request.
    connect(m_prohibitButton, &QPushButton::clicked, this,
            [this](bool checked) { emit prohibitButtonClicked(checked); });
}

void ChatToolbarView::setProhibit(bool prohibit)
{
    for (QPushButton *button : qAsConst(m_buttons))
        button->setDisabled(prohibit);
}

void ChatToolbarView::setGlobalProhibit(bool prohibit)
{
    if (!m_prohibitButton)
        return;
    m_prohibitButton->setChecked(prohibit);
    // The tooltip names what a click would do.
    m_prohibitButton->setToolTip(
        text(prohibit ? "IDS_GLOBAL_PROHIBIT_OFF" : "IDS_GLOBAL_PROHIBIT_ON"));
}

void ChatToolbarView::reset()
{
    QPushButton *button = m_buttons.value(EmotionButton);
    if (!button)
        return;
    // Sent synchronously, so the event can live on the stack.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
}

} // namespace LS
