/*
 * Collects the questions of a new card, one option page per question, and sends them off together.
 * Each page reports changes through commitableChanged, which updates both the navigation bar and
 * the start button. Questions are added and removed only at the end of m_pages, so a page keeps
 * its index for life. prepare() locks the window before it emits the data, and onPrepareFailed()
 * unlocks it again.
 */
#include "AnswerSettingWidget.h"

#include "AnswerOptionSettingWidget.h"

#include "Base/LocaleText.h"
#include "ClassroomWindow/Gadget/AnswerCard/Common/AnswerAnimationStacked.h"
#include "ClassroomWindow/Gadget/AnswerCard/Common/AnswerNavWidget.h"
#include "Common/CommonTitleBar.h"
#include "Common/ToastWidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace LS {
namespace {

const QSize kWindowSize(410, 328);
const QSize kButtonSize(98, 36);
constexpr int kToastMs = 3000;

QPushButton *makeButton(const char *textId, QWidget *parent)
{
    auto *button = new QPushButton(text(textId), parent);
    button->setObjectName(QStringLiteral("CommonBtn1"));
    button->setFixedSize(kButtonSize);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

AnswerSettingWidget::AnswerSettingWidget(QWidget *parent) : AnswerCardBaseWidget(parent)
{
    setObjectName(QStringLiteral("AnswerSettingWidget"));
    setFixedSize(kWindowSize);
    SetDisplayBtns(CloseBtn);

    m_titleBar = new CommonTitleBar(m_contentFrame);
    m_titleBar->SetTitle(text("IDS_ANSWER_CARD"));
    m_nav = new AnswerNavWidget(m_contentFrame);
    m_pages = new AnswerAnimationStacked(m_contentFrame);
    m_addBtn = makeButton("IDS_ADD_ONE_TOPIC", m_contentFrame);
    m_startBtn = makeButton("IDS_START_ANSWER", m_contentFrame);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addStretch();
    buttons->addWidget(m_addBtn);
    buttons->addSpacing(25);
    buttons->addWidget(m_startBtn);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(m_contentFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_nav);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    layout->addSpacing(34);

    connect(m_addBtn, &QPushButton::clicked, this, &AnswerSettingWidget::addOne);
    connect(m_nav, &AnswerNavWidget::oneBtnRemoved, this, &AnswerSettingWidget::removeOne);
    connect(m_nav, &AnswerNavWidget::navTo, m_pages,
            [this](int index) { m_pages->setCurrentIndex(index); });
    connect(m_startBtn, &QPushButton::clicked, this, &AnswerSettingWidget::prepare);

    // The window starts with one question, and removeOne() never takes the last remaining page, so
    // page(0) stays valid.
    m_pages->addWidget(createNewOptionWidget());
    m_pages->setCurrentIndexWithoutAni(0);
    updateStartBtnState();
}

AnswerOptionSettingWidget *AnswerSettingWidget::page(int index) const
{
    return qobject_cast<AnswerOptionSettingWidget *>(m_pages->widget(index));
}

AnswerOptionSettingWidget *AnswerSettingWidget::createNewOptionWidget()
{
    auto *page = new AnswerOptionSettingWidget(m_pages);
    page->addDefaultOptions();
    // The count before the page is added is the index it will get, so the caller must append the
    // page right after this call. The lambda below relies on that index.
    const int index = m_pages->count();
    connect(page, &AnswerOptionWidget::commitableChanged, this,
            &AnswerSettingWidget::onCommitStateChanged);
    // Asks the page for its state instead of using the signal's flag, because removing an option
    // sends false whatever is still checked.
    connect(page, &AnswerOptionWidget::commitableChanged, this,
            [this, page, index] { m_nav->onCommitableChanged(index, page->isCommittable()); });
    return page;
}

void AnswerSettingWidget::addOne()
{
    if (m_pages->count() >= kMaxQuestions)
        return;
    // With four pages present the new one gets index 4, the count becomes five and the add button
    // is switched off below.
    AnswerOptionSettingWidget *added = createNewOptionWidget();
    m_pages->addWidget(added);
    m_pages->setCurrentWidget(added);
    m_nav->addOneNavBtn(m_pages->count() - 1);
    m_addBtn->setEnabled(m_pages->count() < kMaxQuestions);
    m_startBtn->setEnabled(false);
    // True only for the step from one question to two: the first question's state is then passed
    // to the bar again.
    if (m_pages->count() <= 2)
        m_nav->onCommitableChanged(0, page(0)->isCommittable());
    m_nav->onCommitableChanged(m_pages->currentIndex(), false);
}

// Drops the last question, whichever one is shown, and keeps at least one. removeWidget() only
// detaches the page, so it is deleted here. The start button is worked out again, since the
// removed question may have been the one holding it back.
void AnswerSettingWidget::removeOne()
{
    QWidget *last = m_pages->widget(m_pages->count() - 1);
    if (!last || m_pages->count() < 2)
        return;
    m_pages->removeWidget(last);
    delete last;
    m_addBtn->setEnabled(true);
    updateStartBtnState();
}

// Scans the pages only when the flag differs from the button. If one page becomes ready while the
// button is off, the button turns on only when all other pages are ready too.
void AnswerSettingWidget::onCommitStateChanged(bool checked)
{
    if (checked != m_startBtn->isEnabled())
        updateStartBtnState();
}

// Disabled pages mean that a prepare is under way, so the button stays off then. Otherwise the
// loop stops at the first question that is not committable.
void AnswerSettingWidget::updateStartBtnState()
{
    bool ready = m_pages->count() > 0 && m_pages->isEnabled();
    for (int i = 0; ready && i < m_pages->count(); ++i)
        ready = page(i)->isCommittable();
    m_startBtn->setEnabled(ready);
}

// The two lists run in parallel: entry i of options and entry i of results belong to the same
// question.
void AnswerSettingWidget::prepare()
{
    AnswerCard::PrepareData data;
    for (int i = 0; i < m_pages->count(); ++i) {
        data.options.append(page(i)->optionsString());
        data.results.append(page(i)->resultsString());
    }
    // What was sent stays as it is until the service has answered.
    m_pages->setEnabled(false);
    m_nav->setCloseBtnEnabled(false);
    m_addBtn->setEnabled(false);
    m_startBtn->setEnabled(false);
    SetBtnVisible(false);
    // Emitted last, so that a directly connected receiver that reports a failure at once has its
    // unlocking kept and not overwritten by the lines above.
    emit prepareAnswer(data);
}

void AnswerSettingWidget::onPrepareFailed()
{
    ToastWidget::Display(this, text("IDS_NET_ERROR"), kToastMs);
    // The pages must be enabled before updateStartBtnState(), which keeps the button off while
    // they are disabled.
    m_pages->setEnabled(true);
    m_nav->setCloseBtnEnabled(true);
    updateStartBtnState();
    SetBtnVisible(true);
    // A card that already has five questions gets its other controls back, but not this one.
    m_addBtn->setEnabled(m_pages->count() < kMaxQuestions);
}

} // namespace LS
