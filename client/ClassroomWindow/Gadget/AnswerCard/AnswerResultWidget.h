#pragma once

#include "ClassroomWindow/Gadget/AnswerCard/Common/AnswerCardBaseWidget.h"

#include <QHash>
#include <QVector>

class QFrame;
class QHBoxLayout;
class QLabel;

namespace LS {

class CommonTitleBar;

// The student's result: the own answers beside the correct ones, each marked right or
// wrong; while the teacher has not ended the card, a waiting note and empty answers.
class AnswerResultWidget : public AnswerCardBaseWidget
{
    Q_OBJECT
public:
    AnswerResultWidget(const QVector<QString> &answers,
                       QVector<QString> results,
                       QWidget *parent = nullptr);

    // The correct answers are out: both columns are built again with them.
    void setResult(const QVector<QString> &results);
    // The headline.
    void setText(const QString &text);

    QString headline() const;
    // The mark of question `index` in the own column ("AnswerResultWidget_right" or
    // "_wrong"; empty without a mark), and the texts of both columns.
    QString markOf(int index) const;
    QStringList myAnswerTexts() const;
    QStringList resultTexts() const;

private:
    void buildColumns(const QVector<QString> &results);
    QFrame *buildColumn(const QString &heading, const QStringList &texts, bool marked);
    void setMarks(const QVector<QString> &results);

    CommonTitleBar *m_titleBar = nullptr;
    QLabel *m_headline = nullptr;
    QHBoxLayout *m_columns = nullptr;
    QFrame *m_left = nullptr;
    QFrame *m_right = nullptr;
    QVector<QString> m_answers;
    QHash<int, QLabel *> m_marks;
};

} // namespace LS
