#include "Locale.h"

#include <QDebug>
#include <QFile>
#include <QSet>
#include <QStringList>

namespace LS {

Locale *Locale::GetInstance()
{
    static Locale instance;
    return &instance;
}

void Locale::Init(const QString &path)
{
    if (path.isEmpty())
        return;
    LoadLocaleFile(path, m_table);
}

QString Locale::GetStringFromID(const QString &id) const
{
    const auto it = m_table.constFind(id);
    if (it == m_table.constEnd()) {
        qCritical() << "Locale: Get string failed, " << id;
        return QString();
    }
    return it.value();
}

void Locale::LoadLocaleFile(const QString &path, QHash<QString, QString> &table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;

    QSet<QString> seenTexts;
    QStringList repeatedKeys;
    QStringList repeatedValues;
    while (true) {
        const QByteArray raw = file.readLine();
        if (raw.isEmpty())
            break;
        const QString line = QString::fromUtf8(raw.constData(), int(qstrnlen(raw.constData(), uint(raw.size()))));
        QString key;
        QString text;
        if (!CheckLineValidity(line, key, text))
            continue;
        if (table.contains(key))
            repeatedKeys << key;
        else
            table.insert(key, text);
        if (seenTexts.contains(text))
            repeatedValues << key;
        else
            seenTexts.insert(text);
    }
    // The shipped tables do repeat: one line a table says which.
    repeatedKeys.removeDuplicates();
    repeatedValues.removeDuplicates();
    QStringList repeats;
    if (!repeatedKeys.isEmpty())
        repeats << QStringLiteral("repeated key: ") + repeatedKeys.join(QStringLiteral(", "));
    if (!repeatedValues.isEmpty())
        repeats << QStringLiteral("repeated value: ") + repeatedValues.join(QStringLiteral(", "));
    if (!repeats.isEmpty())
        qWarning().noquote() << repeats.join(QStringLiteral("; "));
}

bool Locale::CheckLineValidity(const QString &line, QString &key, QString &text)
{
    QString body = line;
    if (body.endsWith(QLatin1String("\r\n")))
        body.chop(2);
    else if (body.endsWith(QLatin1Char('\n')))
        body.chop(1);

    const int tab = body.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        const QString rest = body.mid(tab + 1);
        if (rest.startsWith(QLatin1Char('"')) && rest.endsWith(QLatin1Char('"'))) {
            key = body.left(tab);
            // A rest of one lone quote yields an empty text.
            text = rest.size() >= 2 ? rest.mid(1, rest.size() - 2) : QString();
            return true;
        }
    }
    qWarning() << "invalid line: " << line;
    return false;
}

} // namespace LS
