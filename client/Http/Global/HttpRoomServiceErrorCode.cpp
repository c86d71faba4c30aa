/*
 * Turns a room service result code into a text for the user, using a table of locale strings built
 * on first use. A code without an entry, such as -4, gives the unknown-code text followed by
 * ":-4".
 */
#include "HttpRoomServiceErrorCode.h"

#include "Base/Locale.h"

#include <QHash>

namespace LS {
namespace {

const QHash<int, QString> &roomTexts()
{
    static const QHash<int, QString> table = [] {
        static const struct
        {
            int code;
            const char *key;
        } keys[] = {
            {-1, "IDS_LOGIN_TOKEN_EXPIRED"},     {-2, "IDS_ROOM_NOT_EXIST"},
            {-3, "IDS_ROOM_NOT_EXIST"},          {-5, "IDS_ROOM_LOAD_FAILED"},
            {-6, "IDS_ROOM_PERMISSION_DENIED"},  {-7, "IDS_ROOM_FETCHROLE_FAILED"},
            {-10, "IDS_ROOM_TEN_MINUTES_LIMIT"}, {-11, "IDS_ROOM_THIRTY_MINUTES_LIMIT"},
        };
        const Locale *locale = Locale::GetInstance();
        QHash<int, QString> built;
        for (const auto &entry : keys)
            built.insert(entry.code, locale->GetStringFromID(QLatin1String(entry.key)));
        return built;
    }();
    return table;
}

} // namespace

QString HttpRoomServiceErrorCode::GetErrorCodeDetail(int code)
{
    const auto it = roomTexts().constFind(code);
    // Both calls return the same static table, so the two iterators may be compared.
    if (it != roomTexts().constEnd())
        return it.value();
    // Unlike the table's texts, the fallback is fetched from the locale on each miss.
    return Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_UNKOWN_ERROR")) +
           QLatin1Char(':') + QString::number(code);
}

} // namespace LS
