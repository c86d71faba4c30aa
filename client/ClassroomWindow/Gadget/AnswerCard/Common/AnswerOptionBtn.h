#pragma once

#include <QPushButton>
#include <QVector>

namespace LS {

// One option of a question ("A" to "F"), or the button that adds one more option.
class AnswerOptionBtn : public QPushButton
{
    Q_OBJECT
public:
    enum Option {
        AddOne = 0,
        OptionA = 1,
        OptionB,
        OptionC,
        OptionD,
        OptionE,
        OptionF,
        NoOption = 7,
    };

    explicit AnswerOptionBtn(Option option, QWidget *parent = nullptr);

    Option option() const { return m_option; }
    // The option's letter; empty for the add button and for no option.
    QString toString() const;

    // The options A up to the last letter of an option string; none when that letter is
    // not one of "A" to "F".
    static QVector<Option> optionsFromString(const QString &options);
    // The option of a one-letter string "A" to "F", else NoOption.
    static Option optionFromString(const QString &letter);
    static QString letterOf(Option option);

private:
    const Option m_option;
};

} // namespace LS
