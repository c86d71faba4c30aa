#pragma once

#include <QFrame>
#include <QMap>
#include <QVector>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace LS {

class RoundCornerMark;

// The bar above the answer card's pages: a centred hint while there is one question,
// one button per question (第1题, 第2题, …) from the second on. Questions without a
// checked option carry a red dot; the last question's button can be removed.
class AnswerNavWidget : public QFrame
{
    Q_OBJECT
public:
    enum Status { TextMode = 0, ButtonMode = 1 };

    explicit AnswerNavWidget(QWidget *parent = nullptr);

    // Text mode with "请选择答案", followed by number/count when both are positive.
    void setText(int number, int count);
    void transStatusTo(Status status);
    // A checked button for the question; the first one switches to button mode.
    void addOneNavBtn(int index);
    void setCheckedBtn(int index);
    void setCloseBtnEnabled(bool enabled);
    // A dot on the question while it has nothing checked.
    void onCommitableChanged(int index, bool committable);
    void removeBtn();
    void showCloseBtn();
    void showCornerMark();

    Status status() const { return m_status; }
    QLabel *label() const { return m_label; }
    const QVector<QPushButton *> &navButtons() const { return m_buttons; }
    QPushButton *closeButton() const { return m_closeBtn; }
    // The dot of that question, if it has one.
    RoundCornerMark *cornerMark(int index) const { return m_marks.value(index); }

signals:
    void navTo(int number);
    void oneBtnRemoved();

public slots:
    void removeOneNavBtn();
    void onNavBtnClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    void setLabelText(const QString &text);

private:
    void clearLayout();
    bool closeBtnAllowed() const;
    // Where the pointer keeps the remove button of the last question shown.
    bool inCloseZone(const QPoint &pos) const;

    QHBoxLayout *m_layout = nullptr;
    QLabel *m_label = nullptr;
    QVector<QPushButton *> m_buttons;
    QButtonGroup *m_group = nullptr;
    QPushButton *m_closeBtn = nullptr;
    QMap<int, RoundCornerMark *> m_marks;
    Status m_status = TextMode;
    bool m_closeBtnEnabled = true;
};

} // namespace LS
