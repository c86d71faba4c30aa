#pragma once

#include "AnswerOptionBtn.h"

#include <QFrame>
#include <QVector>

class QAbstractButton;
class QButtonGroup;

namespace LS {

class FlowLayout;

// The options of one question as a flowing row of letter buttons.
class AnswerOptionWidget : public QFrame
{
    Q_OBJECT
public:
    explicit AnswerOptionWidget(QWidget *parent = nullptr);

    // Four options, A to D.
    void addDefaultOptions();
    // The letters of all options, in order (ABCD).
    QString optionsString() const;
    // The letters of the checked options, in order (AC).
    QString resultsString() const;
    // Some option is checked.
    bool isCommittable() const;
    // One more option, while fewer than six exist.
    virtual void addNextOption();
    int nextOption() const { return m_buttons.size() + 1; }
    int lastOption() const { return m_buttons.size(); }
    void addOption(AnswerOptionBtn::Option option);

    const QVector<AnswerOptionBtn *> &buttons() const { return m_buttons; }

signals:
    void commitableChanged(bool checked);

public slots:
    void onOptionClicked(QAbstractButton *button);

protected:
    QVector<AnswerOptionBtn *> m_buttons;
    FlowLayout *m_flow = nullptr;
    QButtonGroup *m_group = nullptr;
};

} // namespace LS
