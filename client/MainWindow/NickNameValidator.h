#pragma once

#include <QValidator>

namespace LS {

// The nick-name rule: only CJK ideographs and ASCII letters, where a letter
// weighs 1 and any other character 2, at most 12 in all (6 ideographs or 12
// letters). As a line edit's validator it refuses each keystroke that breaks it.
class NickNameValidator : public QValidator
{
    Q_OBJECT
public:
    explicit NickNameValidator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

    static bool validateName(const QString &name, bool allowEmpty);
};

} // namespace LS
