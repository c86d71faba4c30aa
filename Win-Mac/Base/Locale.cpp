/*
 * Fills a hash from a text file with one entry per line, a key, a tab and a quoted text, and
 * answers lookups from it. Init must run before the first lookup, as until then the table is empty
 * and each lookup logs an error. Malformed lines are logged and skipped, so one bad line doesn't
 * cost the rest.
 */
#include "Locale.h"

#include <QDebug>
#include <QFile>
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
    // Adds to the table without clearing it, so a second Init can supply new keys but not change
    // loaded texts.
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

void Locale::LoadLocaleFile(const QString &path, QHash<QString, QString> &table,
                            QStringList *repeatedKeys)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;

    while (true) {
        const QByteArray raw = file.readLine();
        // A blank line still carries its line break, so an empty read means the end of the file or
        // a read error.
        if (raw.isEmpty())
            break;
        const QString line = QString::fromUtf8(raw.constData(), int(qstrnlen(raw.constData(), uint(raw.size()))));
        QString key;
        QString text;
        if (!CheckLineValidity(line, key, text))
            continue;
        if (!table.contains(key))
            table.insert(key, text);
        else if (repeatedKeys && !repeatedKeys->contains(key))
            repeatedKeys->append(key);
    }
}

bool Locale::CheckLineValidity(const QString &line, QString &key, QString &text)
{
    QString body = line;
    if (body.endsWith(QLatin1String("\r\n")))
        body.chop(2);
    else if (body.endsWith(QLatin1Char('\n')))
        body.chop(1);

    // Splits at the first tab, so later tabs belong to the text: IDS_OK, a tab and "OK" give the
    // key IDS_OK and the text OK.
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
