/*
 * Shows a question bar as either one centred label or a row of checkable buttons, and
 * transStatusTo() rebuilds the layout for whichever form is wanted. The button group keeps one
 * button checked and turns its click into navTo, while the floating remove button goes through
 * removeBtn() and then reports oneBtnRemoved. Dots and remove button lie outside the layout and
 * are placed from the geometry of the question buttons. The dots are placed during painting, so
 * changes that affect them end in update().
 */
#include "AnswerNavWidget.h"

#include "Base/LocaleText.h"
#include "Common/RoundCornerMark.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace LS {
namespace {

const QSize kNavBtnSize(60, 24);
constexpr int kCloseBtnSide = 18;
constexpr int kMarkSide = 8;
// The dot starts 5 px left of the button's right edge and 5 px above its top, so at 8 px wide it
// overhangs the corner.
constexpr int kMarkOffset = 5;
// The last button's hover area: this wide from its left edge, reaching this far above it.
constexpr int kHoverWidth = 64;
constexpr int kHoverAbove = 3;

} // namespace

AnswerNavWidget::AnswerNavWidget(QWidget *parent) : QFrame(parent)
{
    setFixedHeight(62);
    // Without tracking, moves arrive only while a mouse button is held, and the remove button
    // would not follow the pointer.
    setMouseTracking(true);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(20, 0, 0, 0);
    m_layout->setSpacing(14);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("AnswerNavWidget_Label"));
    // Its texts are the client's own, some with colour markup.
    m_label->setTextFormat(Qt::RichText);
    m_label->setAlignment(Qt::AlignCenter);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    connect(m_group, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &AnswerNavWidget::onNavBtnClicked);

    m_closeBtn = new QPushButton(this);
    m_closeBtn->setObjectName(QStringLiteral("AnswerOptionWidget_btn"));
    m_closeBtn->setFixedSize(kCloseBtnSide, kCloseBtnSide);
    m_closeBtn->setCursor(Qt::PointingHandCursor);
    m_closeBtn->setFocusPolicy(Qt::NoFocus);
    m_closeBtn->hide();
    connect(m_closeBtn, &QPushButton::clicked, this, &AnswerNavWidget::removeOneNavBtn);

    // Comes last because the switch to text mode touches the label, the group and the remove
    // button.
    setText(0, 0);
}

void AnswerNavWidget::clearLayout()
{
    // Only the items go; the widgets stay with their owners.
    while (QLayoutItem *item = m_layout->takeAt(0))
        delete item;
}

// Text mode discards the question buttons, while button mode lays out those already in m_buttons.
// The layout is emptied first in both cases, so calling it again for the same mode leaves no
// double items.
void AnswerNavWidget::transStatusTo(Status status)
{
    clearLayout();
    m_status = status;
    if (status == TextMode) {
        for (QPushButton *button : qAsConst(m_buttons)) {
            // Leaving the group at once makes lookups by index fail from here on. The deletion
            // itself is deferred, since a click signal of the button may still be running.
            m_group->removeButton(button);
            button->hide();
            button->deleteLater();
        }
        m_buttons.clear();
        m_closeBtn->hide();
        m_layout->addStretch();
        m_layout->addWidget(m_label);
        m_layout->addStretch();
        m_label->show();
        return;
    }
    m_label->hide();
    for (QPushButton *button : qAsConst(m_buttons))
        m_layout->addWidget(button);
    // Keeps the buttons to the left. addOneNavBtn() relies on this stretch being the last item.
    m_layout->addStretch();
}

void AnswerNavWidget::setText(int number, int count)
{
    QString hint = text("IDS_CHOICE_ANSWER");
    if (number > 0 && count > 0)
        hint += QStringLiteral("%1/%2").arg(number).arg(count);
    setLabelText(hint);
}

void AnswerNavWidget::setLabelText(const QString &hint)
{
    transStatusTo(TextMode);
    m_label->setText(hint);
}

// The button's id in the group is the question index, while its text counts from one. On an empty
// bar, index 1 first creates button 0 and then button 1, which ends up checked.
void AnswerNavWidget::addOneNavBtn(int index)
{
    if (index > 0 && m_buttons.isEmpty())
        addOneNavBtn(0);
    auto *button = new QPushButton(text("IDS_TOPIC_NUMBER").arg(index + 1), this);
    button->setObjectName(QStringLiteral("AnswerNavWidget_Btn"));
    button->setFixedSize(kNavBtnSize);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->installEventFilter(this);
    m_group->addButton(button, index);
    // Done after joining the group, so that the exclusive group unchecks the previous button.
    // Checking by code does not emit buttonClicked, so no navTo follows.
    button->setChecked(true);
    m_buttons.append(button);
    if (m_status == ButtonMode) {
        // Before the trailing stretch.
        m_layout->insertWidget(m_layout->count() - 1, button);
    } else {
        // The button is already in m_buttons, so the rebuild places it too.
        transStatusTo(ButtonMode);
    }
    button->show();
    update();
}

// An index without a button leaves the current choice as it is.
void AnswerNavWidget::setCheckedBtn(int index)
{
    if (QAbstractButton *button = m_group->button(index))
        button->setChecked(true);
    update();
}

void AnswerNavWidget::setCloseBtnEnabled(bool enabled)
{
    m_closeBtnEnabled = enabled;
    if (!enabled)
        m_closeBtn->hide();
}

// Holds at most one dot per index, however often the same state is reported. A new dot stays
// hidden until the next paint has placed it.
void AnswerNavWidget::onCommitableChanged(int index, bool committable)
{
    if (committable) {
        if (RoundCornerMark *mark = m_marks.take(index))
            delete mark;
    } else if (!m_marks.contains(index)) {
        auto *mark = new RoundCornerMark(-1, -1, this);
        mark->resize(kMarkSide, kMarkSide);
        // The dot overlaps its button and must let clicks and hovering through.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        mark->hide();
        m_marks.insert(index, mark);
    }
    update();
}

// The signal follows the removal, so receivers already see the shortened row. Calling removeBtn()
// directly sends no signal.
void AnswerNavWidget::removeOneNavBtn()
{
    removeBtn();
    emit oneBtnRemoved();
}

void AnswerNavWidget::removeBtn()
{
    if (m_buttons.isEmpty())
        return;
    QPushButton *last = m_buttons.takeLast();
    // Read before the button leaves the group, which forgets its id then.
    const int index = m_group->id(last);
    if (RoundCornerMark *mark = m_marks.take(index))
        delete mark;
    m_layout->removeWidget(last);
    m_group->removeButton(last);
    last->deleteLater();
    last->hide();
    m_closeBtn->hide();
    // Needed when the removed button was the checked one; a choice elsewhere in the row is kept.
    if (!m_group->checkedButton() && !m_buttons.isEmpty())
        m_buttons.last()->setChecked(true);
    update();
}

void AnswerNavWidget::onNavBtnClicked()
{
    const int index = m_group->checkedId();
    if (index >= 0)
        emit navTo(index);
    update();
}

// Requires two buttons, so the first question cannot be removed by pointer. Callers also rely on
// this before they use m_buttons.last().
bool AnswerNavWidget::closeBtnAllowed() const
{
    return m_closeBtnEnabled && m_status == ButtonMode && m_buttons.size() >= 2;
}

void AnswerNavWidget::showCloseBtn()
{
    if (!closeBtnAllowed())
        return;
    const QRect last = m_buttons.last()->geometry();
    // QRect::right() is left + width - 1. A 60 by 24 button at (94, 19) has right 153, so the
    // remove button goes to (155, 1).
    m_closeBtn->move(last.right() + 2, last.top() - kCloseBtnSide);
    m_closeBtn->show();
    m_closeBtn->raise();
    update();
}

// The two areas overlap, so the pointer can reach the remove button without leaving the zone. For
// a last button at (94, 19) the first spans x 94 to 157 and y 16 to 42, the second x 154 to 171
// and y 1 to 18.
bool AnswerNavWidget::inCloseZone(const QPoint &pos) const
{
    if (m_buttons.isEmpty())
        return false;
    const QRect last = m_buttons.last()->geometry();
    const QRect hover(last.left(), last.top() - kHoverAbove, kHoverWidth,
                      last.height() + kHoverAbove);
    const QRect above(last.right() + 1, last.top() - kCloseBtnSide, kCloseBtnSide, kCloseBtnSide);
    return hover.contains(pos) || above.contains(pos);
}

bool AnswerNavWidget::eventFilter(QObject *watched, QEvent *event)
{
    // closeBtnAllowed() is tested before last(), which must not be called on an empty vector.
    if (event->type() == QEvent::Enter && closeBtnAllowed() && watched == m_buttons.last()) {
        showCloseBtn();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void AnswerNavWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (closeBtnAllowed() && inCloseZone(event->pos())) {
        showCloseBtn();
    } else if (m_closeBtn->isVisible()) {
        m_closeBtn->hide();
        // Repaints so that a dot hidden under the remove button can come back.
        update();
    }
    QFrame::mouseMoveEvent(event);
}

void AnswerNavWidget::showCornerMark()
{
    for (auto it = m_marks.constBegin(); it != m_marks.constEnd(); ++it) {
        RoundCornerMark *mark = it.value();
        QAbstractButton *button = m_group->button(it.key());
        const bool lastUnderClose =
            button && !m_buttons.isEmpty() && button == m_buttons.last() && m_closeBtn->isVisible();
        // A dot gives way when its button is gone, is the current question, or has the remove
        // button at its corner.
        if (!button || button->isChecked() || lastUnderClose) {
            if (mark->isVisible())
                mark->hide();
            continue;
        }
        const QPoint at(button->geometry().right() - kMarkOffset,
                        button->geometry().top() - kMarkOffset);
        // This runs inside a paint, so position and visibility are touched only when they differ,
        // to keep one paint from causing the next.
        if (mark->pos() != at)
            mark->move(at);
        if (!mark->isVisible())
            mark->show();
        mark->raise();
    }
}

void AnswerNavWidget::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    // By the time a paint arrives the layout has placed the buttons, so their geometry can be
    // used.
    showCornerMark();
}

} // namespace LS
