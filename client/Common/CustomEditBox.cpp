/*
 * Wraps a line edit in a frame with a search button, a clear button and an optional delay on typed
 * text. Typing reaches slotTextEdited, which reports the text at once or, once an interval has
 * been set, restarts a timer so that a burst of keys is reported once. Text set by code updates
 * the clear button but is not reported as an edit. Focus changes set the line edit's "state"
 * property, which a style sheet can select on.
 */
#include "CustomEditBox.h"

#include "Base/Locale.h"
#include "Common/CustomLineEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegExpValidator>
#include <QStyle>
#include <QTimer>

namespace LS {
namespace {

const int kSearchBtnSize = 12;
const int kClearBtnSize = 18;
const int kBtnInset = 7;

void repolish(QWidget *widget)
{
    // Style sheet rules that depend on an object name or property are matched when a widget is
    // polished; without this it would keep its old look.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

CustomEditBox::CustomEditBox(QWidget *parent) : CustomEditBox(false, parent) {}

CustomEditBox::CustomEditBox(bool imeDisabled, QWidget *parent) : QFrame(parent)
{
    Init(imeDisabled);
}

CustomEditBox::~CustomEditBox()
{
    if (m_delayTimer)
        m_delayTimer->stop();
    // The line edit loses its focus while the children go, after this box has stopped being
    // one: its signals must not reach this box then.
    if (m_lineEdit)
        disconnect(m_lineEdit, nullptr, this, nullptr);
}

void CustomEditBox::Init(bool imeDisabled)
{
    setObjectName(QStringLiteral("CustomEditBox"));

    m_lineEdit = new CustomLineEdit(imeDisabled, this);
    m_lineEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_lineEdit->setObjectName(QStringLiteral("CustomEditBoxLineEdit"));
    m_lineEdit->setPlaceholderText(
        Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_SEARCH_NAME")));
    m_lineEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_searchBtn = new QPushButton(this);
    m_searchBtn->setObjectName(QStringLiteral("CustomEditBoxSearchBtn"));
    m_searchBtn->setFixedSize(kSearchBtnSize, kSearchBtnSize);

    m_clearBtn = new QPushButton(this);
    m_clearBtn->setObjectName(QStringLiteral("CustomEditBoxClearBtn"));
    m_clearBtn->setCursor(Qt::PointingHandCursor);
    m_clearBtn->setFixedSize(kClearBtnSize, kClearBtnSize);
    m_clearBtn->hide();

    // Only the line edit is laid out; the buttons float over it.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_lineEdit);

    connect(m_clearBtn, &QPushButton::clicked, this, &CustomEditBox::slotClearBtnClicked);
    // textChanged also fires for text set by code, textEdited only for the user's edits, so the
    // clear button follows both while signal_textEdited does not.
    connect(m_lineEdit, &QLineEdit::textChanged, this, &CustomEditBox::slotTextChanged);
    connect(m_lineEdit, &QLineEdit::textEdited, this, &CustomEditBox::slotTextEdited);
    // With a validator set, returnPressed comes only for input it accepts, and so does
    // signal_search.
    connect(m_lineEdit, &QLineEdit::returnPressed, this, &CustomEditBox::signal_search);
    connect(m_lineEdit, &CustomLineEdit::signal_focusInEvent, this,
            &CustomEditBox::lineEditFocusIn);
    connect(m_lineEdit, &CustomLineEdit::signal_focusOutEvent, this,
            &CustomEditBox::lineEditFocusOut);
}

QString CustomEditBox::GetCurrText()
{
    return m_lineEdit->text();
}

void CustomEditBox::SetCurrText(const QString &text)
{
    m_lineEdit->setText(text);
}

void CustomEditBox::setDelayTimerInterval(int ms)
{
    // The timer's existence is what makes slotTextEdited wait, so it is made only when an interval
    // is first set; later calls just change the interval.
    if (!m_delayTimer) {
        m_delayTimer = new QTimer(this);
        connect(m_delayTimer, &QTimer::timeout, this, &CustomEditBox::OnDelayTimeout);
    }
    m_delayTimer->setInterval(ms);
}

void CustomEditBox::setPlaceholderText(const QString &text)
{
    m_lineEdit->setPlaceholderText(text);
}

void CustomEditBox::clear()
{
    m_lineEdit->clear();
}

void CustomEditBox::setFocus()
{
    m_lineEdit->setFocus(Qt::OtherFocusReason);
}

void CustomEditBox::setRegExpValidator(const QString &pattern)
{
    // The line edit does not take ownership of its validator, so this box is made the parent.
    m_lineEdit->setValidator(
        new QRegExpValidator(QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp), this));
}

void CustomEditBox::setEasyMode()
{
    m_searchBtn->hide();
    m_clearBtn->hide();
    m_lineEdit->setObjectName(QStringLiteral("CustomEditBoxLineEditNoPaddingLeft"));
    repolish(m_lineEdit);
    m_lineEdit->update();
}

void CustomEditBox::selectAll()
{
    m_lineEdit->selectAll();
}

void CustomEditBox::slotTextChanged(QString text)
{
    m_clearBtn->setVisible(!text.isEmpty());
}

void CustomEditBox::slotTextEdited(QString text)
{
    slotTextChanged(text);
    // Starting a running timer begins its wait anew: at 300 ms, keys typed at 0, 100 and 200 ms
    // give one signal at about 500 ms.
    if (m_delayTimer)
        m_delayTimer->start();
    else
        emit signal_textEdited(text);
}

void CustomEditBox::slotClearBtnClicked()
{
    m_lineEdit->clear();
    // clear() emits textChanged but not textEdited, so the edit is reported by hand.
    emit signal_textEdited(m_lineEdit->text());
}

void CustomEditBox::OnDelayTimeout()
{
    // The timer repeats by default; stopping it here gives one report per burst.
    m_delayTimer->stop();
    emit signal_textEdited(m_lineEdit->text());
}

void CustomEditBox::SetLineEditState(const QString &state)
{
    m_lineEdit->setProperty("state", state);
    repolish(m_lineEdit);
}

void CustomEditBox::lineEditFocusIn()
{
    SetLineEditState(QStringLiteral("active"));
    emit focusIn();
}

void CustomEditBox::lineEditFocusOut()
{
    // Clicking the clear button must not make the box look left.
    if (m_clearBtn->hasFocus())
        return;
    SetLineEditState(QStringLiteral("normal"));
    emit focusOut();
}

void CustomEditBox::resizeEvent(QResizeEvent *event)
{
    // Both buttons are centred vertically over the line edit: in a box 200 by 30 the search button
    // sits at (7, 9) and the clear button at (175, 6).
    m_searchBtn->move(kBtnInset, (height() - kSearchBtnSize) / 2);
    m_clearBtn->move(width() - kClearBtnSize - kBtnInset, (height() - kClearBtnSize) / 2);
    QWidget::resizeEvent(event);
}

void CustomEditBox::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!m_enterKeyEnabled) {
        // Accepting ends the key here. Otherwise it would go on to the parent, as it does after
        // enterKeyPressed below, and a dialog could press its default button.
        event->accept();
        return;
    }
    emit enterKeyPressed();
    QWidget::keyPressEvent(event);
}

} // namespace LS
