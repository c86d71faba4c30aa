/*
 * Lets the teacher grow and shrink the option row of one question. The add button lives in the
 * flow layout behind the last option, while the close button floats outside the layout and is
 * moved onto that option on hover. Both hover paths, the event filter and the mouse move handler,
 * end in showCloseBtn(). Options are added and removed only at the end of m_buttons, so its size
 * also gives the next option.
 */
#include "AnswerOptionSettingWidget.h"

#include "Common/FlowLayout.h"

#include <QButtonGroup>
#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>

namespace LS {
namespace {

constexpr int kMaxOptions = 6;
constexpr int kMinOptionsToRemove = 3;
constexpr int kCloseBtnSide = 18;

} // namespace

AnswerOptionSettingWidget::AnswerOptionSettingWidget(QWidget *parent) : AnswerOptionWidget(parent)
{
    // Without tracking, move events would arrive only while a mouse button is held, and hovering
    // could not show or hide the close button.
    setMouseTracking(true);
    m_addOneBtn = new AnswerOptionBtn(AnswerOptionBtn::AddOne, this);
    m_flow->addWidget(m_addOneBtn);
    connect(m_addOneBtn, &QPushButton::clicked, this, &AnswerOptionSettingWidget::onAddOneClicked);

    m_closeBtn = new QPushButton(this);
    m_closeBtn->setObjectName(QStringLiteral("AnswerOptionWidget_btn"));
    m_closeBtn->setFixedSize(kCloseBtnSide, kCloseBtnSide);
    m_closeBtn->setCursor(Qt::PointingHandCursor);
    m_closeBtn->setFocusPolicy(Qt::NoFocus);
    m_closeBtn->hide();
    connect(m_closeBtn, &QPushButton::clicked, this, &AnswerOptionSettingWidget::onCloseBtnClicked);
}

void AnswerOptionSettingWidget::addNextOption()
{
    const int count = m_buttons.size();
    if (count + 1 > kMaxOptions)
        return;
    // Taken out and put back below, so that the add button stays behind the new option.
    m_flow->removeWidget(m_addOneBtn);
    // Option values follow the place in the row counted from 1: with three options present the
    // next one is Option(4).
    addOption(AnswerOptionBtn::Option(count + 1));
    if (count + 1 == AnswerOptionBtn::OptionF) {
        m_addOneBtn->hide();
        return;
    }
    m_flow->addWidget(m_addOneBtn);
}

void AnswerOptionSettingWidget::onAddOneClicked()
{
    addNextOption();
}

void AnswerOptionSettingWidget::removeOneOption()
{
    if (m_buttons.size() < kMinOptionsToRemove)
        return;
    AnswerOptionBtn *last = m_buttons.takeLast();
    m_group->removeButton(last);
    m_flow->removeWidget(last);
    delete last;
    // The add button is hidden only by a full row, where it is also out of the layout, so it needs
    // both steps to return.
    if (m_addOneBtn->isHidden()) {
        m_flow->addWidget(m_addOneBtn);
        m_addOneBtn->show();
    }
    m_closeBtn->hide();
    emit commitableChanged(false);
}

void AnswerOptionSettingWidget::onCloseBtnClicked()
{
    removeOneOption();
}

bool AnswerOptionSettingWidget::closeBtnAllowed() const
{
    return m_buttons.size() >= kMinOptionsToRemove;
}

void AnswerOptionSettingWidget::showCloseBtn()
{
    if (!closeBtnAllowed())
        return;
    m_closeBtn->move(m_buttons.last()->geometry().topRight());
    m_closeBtn->show();
    m_closeBtn->raise();
}

bool AnswerOptionSettingWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The size check comes before last(), which must not be called on an empty list. Returning
    // true keeps the Enter event from the option button itself.
    if (event->type() == QEvent::Enter && closeBtnAllowed() && watched == m_buttons.last()) {
        showCloseBtn();
        return true;
    }
    return AnswerOptionWidget::eventFilter(watched, event);
}

void AnswerOptionSettingWidget::mouseMoveEvent(QMouseEvent *event)
{
    const bool overLast = closeBtnAllowed() &&
                          m_buttons.last()->geometry().adjusted(0, 0, 2, 0).contains(event->pos());
    // The close button starts at the option's top right corner and reaches past it, so its own
    // area counts as hovering too.
    const bool overClose = m_closeBtn->isVisible() && m_closeBtn->geometry().contains(event->pos());
    if (overLast || overClose)
        showCloseBtn();
    else
        m_closeBtn->hide();
    AnswerOptionWidget::mouseMoveEvent(event);
}

void AnswerOptionSettingWidget::leaveEvent(QEvent *event)
{
    m_closeBtn->hide();
    AnswerOptionWidget::leaveEvent(event);
}

} // namespace LS
