/*
 * Shows a card's questions as stacked pages and passes the chosen answers on one at a time. The
 * commit button locks the page and emits the answer; the owner sends it and must report back
 * through onCommitAccepted or onCommitFailed, which either moves to the next page or unlocks the
 * current one. The pending flag ties these steps together, so that at most one answer is under
 * way. Answers given earlier can be restored right after construction.
 */
#include "AnswerChoiceWidget.h"

#include "AnswerNavChoiceWidget.h"
#include "AnswerOptionChoiceWidget.h"

#include "Base/LocaleText.h"
#include "ClassroomWindow/Gadget/AnswerCard/Common/AnswerAnimationStacked.h"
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

} // namespace

AnswerChoiceWidget::AnswerChoiceWidget(const AnswerCard::PrepareData &data, QWidget *parent)
    : AnswerCardBaseWidget(parent)
{
    setObjectName(QStringLiteral("AnswerChoiceWidget"));
    setFixedSize(kWindowSize);

    m_titleBar = new CommonTitleBar(m_contentFrame);
    m_titleBar->SetTitle(text("IDS_ANSWER_CARD"));
    m_nav = new AnswerNavChoiceWidget(m_contentFrame);
    m_pages = new AnswerAnimationStacked(m_contentFrame);
    m_commitBtn = new QPushButton(text("IDS_COMMIT"), m_contentFrame);
    m_commitBtn->setObjectName(QStringLiteral("CommonBtn1"));
    m_commitBtn->setFixedSize(kButtonSize);
    m_commitBtn->setCursor(Qt::PointingHandCursor);
    m_commitBtn->setFocusPolicy(Qt::NoFocus);
    // Nothing is chosen yet; the pages enable the button through their commitableChanged signal.
    m_commitBtn->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(m_commitBtn);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(m_contentFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_nav);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    layout->addSpacing(34);

    // Both lists come from one card; a foreign command whose lists differ in length
    // gets the questions that have both.
    m_questionCount = qMin(data.options.size(), data.results.size());
    for (int i = 0; i < m_questionCount; ++i) {
        // The length of the result string decides the kind of question: "AC" has two letters and
        // allows several choices, "B" has one and allows a single choice.
        const auto type = data.results.at(i).size() > 1 ? AnswerOptionChoiceWidget::MultipleChoice
                                                        : AnswerOptionChoiceWidget::SingleChoice;
        auto *page = new AnswerOptionChoiceWidget(data.options.at(i), type, m_pages);
        connect(page, &AnswerOptionWidget::commitableChanged, this,
                &AnswerChoiceWidget::onOptionWidgetCommittableChanged);
        m_pages->addWidget(page);
    }
    connect(m_commitBtn, &QPushButton::clicked, this, &AnswerChoiceWidget::onCommitBtnClicked);
    // The first page appears at once, without the animation used between questions.
    m_pages->setCurrentIndexWithoutAni(0);
    showQuestionText();
}

AnswerOptionChoiceWidget *AnswerChoiceWidget::page(int index) const
{
    return qobject_cast<AnswerOptionChoiceWidget *>(m_pages->widget(index));
}

int AnswerChoiceWidget::currentQuestion() const
{
    return m_pages->currentIndex();
}

void AnswerChoiceWidget::showQuestionText()
{
    const AnswerOptionChoiceWidget *current = page(currentQuestion());
    if (!current)
        return;
    // Pages count from 0 but the student reads from 1, so page 1 of 3 is shown as question 2.
    m_nav->setChoiceText(current->type() == AnswerOptionChoiceWidget::MultipleChoice,
                         currentQuestion() + 1, m_questionCount);
}

void AnswerChoiceWidget::setCurrentQuestion(int index)
{
    m_pages->setCurrentIndex(index);
    showQuestionText();
    // The new page has no choice yet, so the button must not stay enabled from the previous
    // question.
    m_commitBtn->setEnabled(false);
}

// Works out the button's state from the current page instead of the signal's argument, so it can
// also be called directly, as onCommitFailed does.
void AnswerChoiceWidget::onOptionWidgetCommittableChanged(bool)
{
    // Only the current question can be clicked.
    const AnswerOptionChoiceWidget *current = page(currentQuestion());
    m_commitBtn->setEnabled(!m_commitPending && current && !current->isCommitted() &&
                            current->isCommittable());
}

void AnswerChoiceWidget::onCommitBtnClicked()
{
    AnswerOptionChoiceWidget *current = page(currentQuestion());
    // The slot is public and can be reached without the button, so the conditions that enable the
    // button are checked again here.
    if (m_commitPending || !current || current->isCommitted() || !current->isCommittable())
        return;
    // The answer stays as sent until the service has answered.
    m_commitPending = true;
    m_commitBtn->setEnabled(false);
    current->setEnabled(false);
    // Emitted last, when the flag is set and the page locked, so the owner may report back even
    // from within the signal.
    emit answerCommit(current->resultsString());
}

void AnswerChoiceWidget::onCommitAccepted()
{
    AnswerOptionChoiceWidget *current = page(currentQuestion());
    // A report with no answer under way is ignored; otherwise it would mark a question as
    // committed that was never sent.
    if (!m_commitPending || !current)
        return;
    m_commitPending = false;
    current->setCommitted();
    // On the last question the page stays current, and the owner can still read all the answers
    // before closing the window.
    if (currentQuestion() + 1 < m_questionCount)
        setCurrentQuestion(currentQuestion() + 1);
}

void AnswerChoiceWidget::onCommitFailed()
{
    if (!m_commitPending)
        return;
    // Cleared before the button is worked out again below, since a pending answer keeps it
    // disabled.
    m_commitPending = false;
    ToastWidget::Display(this, text("IDS_NET_ERROR"), kToastMs);
    if (AnswerOptionChoiceWidget *current = page(currentQuestion()))
        current->setEnabled(true);
    onOptionWidgetCommittableChanged(true);
}

QVector<QString> AnswerChoiceWidget::allAnswers() const
{
    QVector<QString> answers;
    for (int i = 0; i < m_questionCount; ++i) {
        // Open questions are left out and get no empty entry. Questions are committed in order, so
        // the position in the list still matches the question.
        if (page(i)->isCommitted())
            answers.append(page(i)->resultsString());
    }
    return answers;
}

bool AnswerChoiceWidget::isAllAnswerCommitted() const
{
    for (int i = 0; i < m_questionCount; ++i) {
        if (!page(i)->isCommitted())
            return false;
    }
    // A card without questions does not count as complete, although the loop found nothing open.
    return m_questionCount > 0;
}

void AnswerChoiceWidget::restoreAnswerState(const QVector<QString> &answers)
{
    // Surplus answers are ignored. With 3 questions and 1 stored answer, page 0 is filled and
    // locked and page 1 becomes current, shown as question 2 of 3.
    const int restored = qMin(answers.size(), m_questionCount);
    for (int i = 0; i < restored; ++i) {
        page(i)->restoreCheckedOptions(answers.at(i));
        page(i)->setEnabled(false);
    }
    // With all questions restored there is no open one to move to, so the current page stays.
    if (restored < m_questionCount)
        setCurrentQuestion(restored);
}

} // namespace LS
