/*
 * Builds a small number field with up and down buttons and a unit label, and keeps track of the
 * last value that was in range. Typing reaches OnTextEdited and the buttons reach OnIncrease and
 * OnReduce, which write through SetValue. Too low a number may stand in the field while the user
 * types; it is replaced when the field loses focus or when getCurrentTime reads it.
 */
#include "CarouselTimeWidget.h"

#include "Base/Locale.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace LS {

namespace {

// Gives a button one picture per state, found by file suffix: the image "increase" becomes
// :/Image/UserList/increase.png, with increase_hover.png, increase_pressed.png and
// increase_disabled.png beside it. The name must equal the button's object name, or the rules
// match nothing.
QString buttonStyle(const char *name, const char *image)
{
    const QString base = QStringLiteral(":/Image/UserList/") + QLatin1String(image);
    return QStringLiteral("QPushButton#%1 { border: none; border-image: url(%2.png); }"
                          "QPushButton#%1:hover { border-image: url(%2_hover.png); }"
                          "QPushButton#%1:pressed { border-image: url(%2_pressed.png); }"
                          "QPushButton#%1:disabled { border-image: url(%2_disabled.png); }")
        .arg(QLatin1String(name), base);
}

} // namespace

CarouselTimeWidget::CarouselTimeWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CarouselTimeWidget"));
    setFixedSize(70, 25);

    auto *inner = new QFrame(this);
    inner->setObjectName(QStringLiteral("CarouselTimeWidget_internal"));
    inner->setFixedSize(40, 20);

    m_inputEdit = new QLineEdit(inner);
    m_inputEdit->setObjectName(QStringLiteral("CarouselTimeWidget_inputEdit"));
    m_inputEdit->setFixedSize(18, 16);
    // A low number such as 5 passes this validator, so the lower limit is enforced in eventFilter
    // and getCurrentTime instead.
    m_inputEdit->setValidator(new QIntValidator(0, 100, m_inputEdit));
    m_inputEdit->setText(QString::number(kMinSeconds));
    // The focus loss of the line edit is seen only through this filter; without it a low number
    // would stay in the field until getCurrentTime is called.
    m_inputEdit->installEventFilter(this);

    m_increaseBtn = new QPushButton(inner);
    m_increaseBtn->setObjectName(QStringLiteral("CarouselTimeWidget_increaseBtn"));
    m_increaseBtn->setFixedSize(13, 10);
    m_reduceBtn = new QPushButton(inner);
    m_reduceBtn->setObjectName(QStringLiteral("CarouselTimeWidget_reduceBtn"));
    m_reduceBtn->setFixedSize(13, 10);

    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(m_increaseBtn);
    buttons->addWidget(m_reduceBtn);

    auto *innerLayout = new QHBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->setSpacing(0);
    innerLayout->addSpacing(1);
    innerLayout->addWidget(m_inputEdit);
    innerLayout->addSpacing(3);
    innerLayout->addLayout(buttons);

    auto *label =
        new QLabel(Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_SECS_TIME")), this);
    label->setObjectName(QStringLiteral("CarouselTimeWidget_msg"));

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(inner);
    outer->addSpacing(2);
    outer->addWidget(label);

    setStyleSheet(
        QStringLiteral("QFrame#CarouselTimeWidget { background: white; }"
                       "QFrame#CarouselTimeWidget_internal { border: 1px solid #7F899A;"
                       " border-radius: 3px; }"
                       "QLineEdit#CarouselTimeWidget_inputEdit { background: #EEF1F5;"
                       " color: #4F6074; font-size: 12px; border: none; }"
                       "QLineEdit#CarouselTimeWidget_inputEdit:disabled { color: #B8BFC7; }") +
        buttonStyle("CarouselTimeWidget_increaseBtn", "increase") +
        buttonStyle("CarouselTimeWidget_reduceBtn", "reduce"));

    connect(m_increaseBtn, &QPushButton::clicked, this, [this] { OnIncrease(); });
    connect(m_reduceBtn, &QPushButton::clicked, this, [this] { OnReduce(); });
    connect(m_inputEdit, &QLineEdit::textEdited, this,
            [this](const QString &text) { OnTextEdited(text); });
}

int CarouselTimeWidget::CurrentValue() const
{
    // Text that is not a number counts as 0.
    return m_inputEdit->text().toInt();
}

// setText does not emit textEdited, so OnTextEdited never hears of this change and the remembered
// value has to be stored here.
void CarouselTimeWidget::SetValue(int value)
{
    m_inputEdit->setText(QString::number(value));
    m_lastValidValue = value;
}

// Steps up to the maximum and stops there: 98 becomes 99, and 99 stays.
void CarouselTimeWidget::OnIncrease()
{
    const int value = CurrentValue();
    if (value <= kMaxSeconds - 1)
        SetValue(value + 1);
}

// Steps down to the minimum and stops there: 13 becomes 12, while 12 or a lower typed number is
// left as it is.
void CarouselTimeWidget::OnReduce()
{
    const int value = CurrentValue();
    if (value >= kMinSeconds + 1)
        SetValue(value - 1);
}

// Half-typed numbers are skipped. While 45 is being typed, the 4 leaves the remembered value alone
// and the 45 replaces it.
void CarouselTimeWidget::OnTextEdited(const QString &text)
{
    const int value = text.toInt();
    if (value >= kMinSeconds && value <= kMaxSeconds)
        m_lastValidValue = value;
}

bool CarouselTimeWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_inputEdit && event->type() == QEvent::FocusOut &&
        CurrentValue() < kMinSeconds) {
        // If 30 was the last value in range and the user leaves the field with 5 or nothing in it,
        // 30 comes back.
        m_inputEdit->setText(QString::number(m_lastValidValue));
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void CarouselTimeWidget::setTime(int seconds)
{
    m_inputEdit->setText(QString::number(seconds));
}

// Reading can change the field: with 5 or an empty text it writes 12 and returns 12, so that what
// is shown agrees with what the caller gets. Unlike a loss of focus, it does not go back to the
// last value in range.
int CarouselTimeWidget::getCurrentTime()
{
    const int value = CurrentValue();
    if (value >= kMinSeconds)
        return value;
    m_inputEdit->setText(QString::number(kMinSeconds));
    return kMinSeconds;
}

// Hides the non-virtual QWidget::setEnabled, so a call through a QWidget pointer does not come
// here. Only the field and its buttons change; the unit label keeps its normal look.
void CarouselTimeWidget::setEnabled(bool enabled)
{
    m_inputEdit->setEnabled(enabled);
    m_increaseBtn->setEnabled(enabled);
    m_reduceBtn->setEnabled(enabled);
}

} // namespace LS
