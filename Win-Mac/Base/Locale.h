#pragma once

#include <QHash>
#include <QString>

class QStringList;

namespace LS {

// The process-wide table of user-interface texts, looked up by "IDS_" key.
class Locale
{
public:
    static Locale *GetInstance();

    void Init(const QString &path);
    QString GetStringFromID(const QString &id) const;

    // A key met again keeps its first text. The shipped tables are checked for repeats by the
    // tests, not at every start: pass repeatedKeys to learn them.
    static void LoadLocaleFile(const QString &path, QHash<QString, QString> &table,
                               QStringList *repeatedKeys = nullptr);
    static bool CheckLineValidity(const QString &line, QString &key, QString &text);

private:
    Locale() = default;

    QHash<QString, QString> m_table;
};

} // namespace LS
