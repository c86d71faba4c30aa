/*
 * Accepts a nick name if the whole text matches the character pattern and its weight stays within
 * the limit.
 */
#include "NickNameValidator.h"

#include <QRegularExpression>

namespace LS {
namespace {

const int kMaxWeight = 12;

bool isLetter(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Letter_Uppercase || category == QChar::Letter_Lowercase;
}

int weightOf(const QString &name)
{
    int weight = 0;
    for (QChar c : name)
        weight += isLetter(c) ? 1 : 2;
    return weight;
}

} // namespace

NickNameValidator::NickNameValidator(QObject *parent) : QValidator(parent) {}

QValidator::State NickNameValidator::validate(QString &input, int &) const
{
    // Empty text is accepted here so that the user can clear the field while editing.
    return validateName(input, true) ? Acceptable : Invalid;
}

bool NickNameValidator::validateName(const QString &name, bool allowEmpty)
{
    if (name.isEmpty())
        return allowEmpty;
    // Anchored as a whole: "$" alone would also take a name ending in a line feed.
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(QStringLiteral("([\\x{4E00}-\\x{9FA5}]|[a-zA-Z])*")));
    // Both tests are needed, as the pattern sets no length: 4 ideographs and 4 letters weigh 8 + 4
    // = 12 and pass, one more letter makes 13 and fails.
    return rule.match(name).hasMatch() && weightOf(name) <= kMaxWeight;
}

} // namespace LS
