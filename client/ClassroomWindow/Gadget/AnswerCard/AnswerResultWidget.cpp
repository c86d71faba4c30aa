/*
 * Shows the student's own answers and the correct ones as two numbered columns under a headline.
 * The constructor and setResult() both go through buildColumns(), which derives the row texts,
 * builds both frames anew, swaps them into m_columns and then calls setMarks(). Marks are created
 * blank with the left column, kept in m_marks by row index, and get their look from an object
 * name. The text getters read the labels back from the current frames.
 */
#include "AnswerResultWidget.h"

#include "Base/LocaleText.h"
#include "Common/CommonTitleBar.h"
#include "Common/PlainLabel.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace LS {
namespace {

const QSize kWindowSize(410, 315);
constexpr int kColumnSide = 200;
constexpr int kEmptyRows = 5;
const QString kAnswerName = QStringLiteral("AnswerResultWidget_answer");
const QString kMsgName = QStringLiteral("AnswerResultWidget_msg");

// Style sheet rules that select by object name are not applied again when the name changes, so the
// widget has to be unpolished and polished.
void restyle(QWidget *widget, const QString &name)
{
    widget->setObjectName(name);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// Finds only the answer labels, since the heading and the row numbers carry another object name. A
// missing column gives an empty list.
QStringList labelTexts(const QFrame *column)
{
    QStringList texts;
    if (!column)
        return texts;
    for (const QLabel *label : column->findChildren<QLabel *>(kAnswerName))
        texts << label->text();
    return texts;
}

} // namespace

AnswerResultWidget::AnswerResultWidget(const QVector<QString> &answers,
                                       QVector<QString> results,
                                       QWidget *parent)
    : AnswerCardBaseWidget(parent), m_answers(answers)
{
    setObjectName(QStringLiteral("AnswerResultWidget"));
    setFixedSize(kWindowSize);

    m_titleBar = new CommonTitleBar(m_contentFrame);
    m_titleBar->SetTitle(text("IDS_ANSWER_CARD"));
    m_headline = new QLabel(text("IDS_ANSWER_END"), m_contentFrame);
    m_headline->setObjectName(QStringLiteral("AnswerNavWidget_Label"));
    m_headline->setAlignment(Qt::AlignCenter);
    m_columns = new QHBoxLayout;
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setSpacing(0);

    auto *layout = new QVBoxLayout(m_contentFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addSpacing(16);
    layout->addWidget(m_headline);
    layout->addSpacing(16);
    layout->addLayout(m_columns);
    layout->addStretch();

    // Runs last because the new frames are added to m_columns, which must exist by then.
    buildColumns(results);
}

// Returns the frame without placing it in a layout; buildColumns() does that. With marked set,
// each row also registers a label in m_marks under its index from 0, while the number shown is
// index + 1.
QFrame *
AnswerResultWidget::buildColumn(const QString &heading, const QStringList &texts, bool marked)
{
    auto *column = new QFrame(m_contentFrame);
    // Five rows need a little more than the square; the column grows rather than cut them.
    column->setFixedWidth(kColumnSide);
    column->setMinimumHeight(kColumnSide);
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    auto *title = new QLabel(heading, column);
    title->setObjectName(kMsgName);
    title->setAlignment(Qt::AlignCenter);
    rows->addWidget(title);

    QFont letterFont = QApplication::font();
    // Sets the letters of an answer such as "ACD" 4 pixels further apart.
    letterFont.setLetterSpacing(QFont::AbsoluteSpacing, 4.0);
    for (int i = 0; i < texts.size(); ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(5);
        row->addStretch();
        auto *number = new QLabel(QString::number(i + 1), column);
        number->setObjectName(kMsgName);
        row->addWidget(number);
        auto *answer = PlainLabel(texts.at(i), column);
        answer->setObjectName(kAnswerName);
        answer->setMinimumSize(44, 28);
        answer->setMaximumHeight(28);
        answer->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        answer->setFont(letterFont);
        row->addWidget(answer);
        if (marked) {
            auto *mark = new QLabel(column);
            // The fixed size reserves the mark's place in the row even while it has no look yet.
            mark->setFixedSize(17, 17);
            m_marks.insert(i, mark);
            row->addWidget(mark);
        }
        row->addStretch();
        rows->addLayout(row);
    }
    rows->addStretch();
    return column;
}

// The results decide the number of rows once they exist. Answers "A", "B" with results "A", "C",
// "D" give a left column of "A", "B", "-". Without results the left column lists the answers as
// they are and the right one gets five blank rows.
void AnswerResultWidget::buildColumns(const QVector<QString> &results)
{
    QStringList right;
    for (const QString &result : results)
        right << result;
    if (results.isEmpty()) {
        for (int i = 0; i < kEmptyRows; ++i)
            right << QString();
    }
    QStringList left;
    if (results.isEmpty()) {
        for (const QString &answer : qAsConst(m_answers))
            left << answer;
    } else {
        for (int i = 0; i < results.size(); ++i)
            left << (i < m_answers.size() ? m_answers.at(i) : QStringLiteral("-"));
    }

    // The old marks belong to the frame deleted below, so the table is emptied before
    // buildColumn() fills it with the new ones.
    m_marks.clear();
    QFrame *oldLeft = m_left;
    QFrame *oldRight = m_right;
    m_left = buildColumn(text("IDS_MY_ANSWERS"), left, true);
    m_right = buildColumn(text("IDS_RIGHT_RESULTS"), right, false);
    // replaceWidget() hands back the layout item of the old frame, which the caller must delete.
    // That does not delete the frame itself, hence the separate deletes further down.
    if (oldLeft)
        delete m_columns->replaceWidget(oldLeft, m_left);
    else
        m_columns->addWidget(m_left);
    if (oldRight)
        delete m_columns->replaceWidget(oldRight, m_right);
    else
        m_columns->addWidget(m_right);
    delete oldLeft;
    delete oldRight;
    setMarks(results);
}

// Compares whole strings, so "AC" against "CA" counts as wrong. Rows filled with "-" lie beyond
// m_answers and stay unmarked, as does a row whose result is empty.
void AnswerResultWidget::setMarks(const QVector<QString> &results)
{
    if (m_answers.isEmpty() || results.isEmpty())
        return;
    for (int i = 0; i < m_answers.size() && i < results.size(); ++i) {
        QLabel *mark = m_marks.value(i);
        if (!mark || results.at(i).isEmpty())
            continue;
        restyle(mark, m_answers.at(i) == results.at(i)
                          ? QStringLiteral("AnswerResultWidget_right")
                          : QStringLiteral("AnswerResultWidget_wrong"));
    }
}

void AnswerResultWidget::setResult(const QVector<QString> &results)
{
    buildColumns(results);
    // Widgets created under a parent that is already visible start hidden, so the new columns are
    // shown explicitly.
    m_left->show();
    m_right->show();
    m_headline->setText(text("IDS_ANSWER_END"));
}

void AnswerResultWidget::setText(const QString &headline)
{
    m_headline->setText(headline);
}

QString AnswerResultWidget::headline() const
{
    return m_headline->text();
}

QString AnswerResultWidget::markOf(int index) const
{
    const QLabel *mark = m_marks.value(index);
    return mark ? mark->objectName() : QString();
}

QStringList AnswerResultWidget::myAnswerTexts() const
{
    return labelTexts(m_left);
}

QStringList AnswerResultWidget::resultTexts() const
{
    return labelTexts(m_right);
}

} // namespace LS
