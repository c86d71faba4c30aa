#pragma once

#include <QHash>
#include <QString>

namespace LS {

// The process-wide table of user-interface texts, looked up by "IDS_" key.
class Locale
{
public:
    static Locale *GetInstance();

    void Init(const QString &path);
    QString GetStringFromID(const QString &id) const;

    static void LoadLocaleFile(const QString &path, QHash<QString, QString> &table);
    static bool CheckLineValidity(const QString &line, QString &key, QString &text);

private:
    Locale() = default;

    QHash<QString, QString> m_table;
};

} // namespace LS
