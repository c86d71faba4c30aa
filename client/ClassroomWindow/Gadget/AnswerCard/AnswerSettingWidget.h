#pragma once

#include "AnswerCard.h"

#include "ClassroomWindow/Gadget/AnswerCard/Common/AnswerCardBaseWidget.h"

class QPushButton;

namespace LS {

class AnswerAnimationStacked;
class AnswerNavWidget;
class AnswerOptionSettingWidget;
class CommonTitleBar;

// The teacher's window for setting up a card: one to five questions, each with its
// options and the correct ones checked, then "开始答题".
class AnswerSettingWidget : public AnswerCardBaseWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxQuestions = 5;

    explicit AnswerSettingWidget(QWidget *parent = nullptr);

    // The prepare did not go through: a notice, and the buttons come back.
    void onPrepareFailed();
    void updateStartBtnState();
    AnswerOptionSettingWidget *createNewOptionWidget();

    AnswerNavWidget *navWidget() const { return m_nav; }
    AnswerAnimationStacked *pages() const { return m_pages; }
    AnswerOptionSettingWidget *page(int index) const;
    QPushButton *addButton() const { return m_addBtn; }
    QPushButton *startButton() const { return m_startBtn; }

signals:
    void prepareAnswer(LS::AnswerCard::PrepareData data);

public slots:
    void addOne();
    void removeOne();
    void onCommitStateChanged(bool checked);
    void prepare();

private:
    CommonTitleBar *m_titleBar = nullptr;
    AnswerNavWidget *m_nav = nullptr;
    AnswerAnimationStacked *m_pages = nullptr;
    QPushButton *m_addBtn = nullptr;
    QPushButton *m_startBtn = nullptr;
};

} // namespace LS
