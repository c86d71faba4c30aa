#pragma once

#include "AnswerCard.h"

#include "ClassroomWindow/Gadget/AnswerCard/Common/AnswerCardBaseWidget.h"

class QPushButton;

namespace LS {

class AnswerAnimationStacked;
class AnswerNavChoiceWidget;
class AnswerOptionChoiceWidget;
class CommonTitleBar;

// The student's answering window: one question at a time. An answer counts once the
// service has accepted it; only then does the next question come.
class AnswerChoiceWidget : public AnswerCardBaseWidget
{
    Q_OBJECT
public:
    AnswerChoiceWidget(const AnswerCard::PrepareData &data, QWidget *parent = nullptr);

    // The answers of the committed questions, in order.
    QVector<QString> allAnswers() const;
    bool isAllAnswerCommitted() const;
    // The questions answered before are shown answered; the first open one is current.
    void restoreAnswerState(const QVector<QString> &answers);

    // The service accepted the answer of the current question: it counts, and the next
    // question comes (on the last one the window stays until its owner closes it).
    void onCommitAccepted();
    // The service refused it or could not be reached: a notice, and the answer can be
    // sent again.
    void onCommitFailed();

    int currentQuestion() const;
    AnswerOptionChoiceWidget *page(int index) const;
    QPushButton *commitButton() const { return m_commitBtn; }
    AnswerNavChoiceWidget *navWidget() const { return m_nav; }
    bool isCommitPending() const { return m_commitPending; }

signals:
    void answerCommit(QString answer);

public slots:
    void onCommitBtnClicked();
    void onOptionWidgetCommittableChanged(bool checked);

private:
    void showQuestionText();
    void setCurrentQuestion(int index);

    CommonTitleBar *m_titleBar = nullptr;
    AnswerNavChoiceWidget *m_nav = nullptr;
    AnswerAnimationStacked *m_pages = nullptr;
    QPushButton *m_commitBtn = nullptr;
    int m_questionCount = 0;
    bool m_commitPending = false;
};

} // namespace LS
