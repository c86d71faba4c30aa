#pragma once

#include "ClassroomWindow/Gadget/AnswerCard/Common/AnswerOptionWidget.h"

class QPushButton;

namespace LS {

// The teacher's options of one question: A to F, grown with the add button at the end of
// the row and shrunk by the remove button over the last option (never below two).
class AnswerOptionSettingWidget : public AnswerOptionWidget
{
    Q_OBJECT
public:
    explicit AnswerOptionSettingWidget(QWidget *parent = nullptr);

    void addNextOption() override;
    void removeOneOption();
    void showCloseBtn();

    AnswerOptionBtn *addOneButton() const { return m_addOneBtn; }
    QPushButton *closeButton() const { return m_closeBtn; }

public slots:
    void onAddOneClicked();
    void onCloseBtnClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool closeBtnAllowed() const;

    AnswerOptionBtn *m_addOneBtn = nullptr;
    QPushButton *m_closeBtn = nullptr;
};

} // namespace LS
