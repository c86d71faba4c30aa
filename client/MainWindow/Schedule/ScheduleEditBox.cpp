/*
 * Turns the general edit box into a code box by finding its parts by name, cutting the base's
 * reactions and connecting its own.
 */
#include "ScheduleEditBox.h"

#include <QLineEdit>
#include <QPushButton>

namespace LS {

ScheduleEditBox::ScheduleEditBox(QWidget *parent) : CustomEditBox(true, parent)
{
    m_lineEdit = findChild<QLineEdit *>(QStringLiteral("CustomEditBoxLineEdit"));
    m_confirmBtn = findChild<QPushButton *>(QStringLiteral("CustomEditBoxClearBtn"));
    auto *searchBtn = findChild<QPushButton *>(QStringLiteral("CustomEditBoxSearchBtn"));
    // With a part missing the box stays as the base made it, and slotTextChanged() has to allow
    // for a null button.
    if (!m_lineEdit || !m_confirmBtn || !searchBtn) {
        qWarning("ScheduleEditBox: the edit box lacks its parts");
        return;
    }
    // The new names must come after the lookups above, which go by the old ones.
    m_lineEdit->setObjectName(QStringLiteral("SchEditBoxLineEdit"));
    m_confirmBtn->setObjectName(QStringLiteral("SchEditBoxClearBtn"));
    searchBtn->hide();

    // The box's own reactions (show the clear button, announce edits, clear) do not
    // apply to a code box.
    disconnect(m_lineEdit, &QLineEdit::textChanged, this, &CustomEditBox::slotTextChanged);
    disconnect(m_lineEdit, &QLineEdit::textEdited, this, &CustomEditBox::slotTextEdited);
    disconnect(m_confirmBtn, &QPushButton::clicked, this, &CustomEditBox::slotClearBtnClicked);

    connect(m_lineEdit, &QLineEdit::textChanged, this, &ScheduleEditBox::slotTextChanged);
    connect(m_confirmBtn, &QPushButton::clicked, this, &ScheduleEditBox::ok);
    m_confirmBtn->show();
    // textChanged comes only with a later change, so the button's first state is set here; an
    // empty box starts with it disabled.
    slotTextChanged(m_lineEdit->text());
}

void ScheduleEditBox::slotTextChanged(QString txt)
{
    if (m_confirmBtn)
        m_confirmBtn->setEnabled(!txt.isEmpty());
}

} // namespace LS
