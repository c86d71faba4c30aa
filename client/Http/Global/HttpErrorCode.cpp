/*
 * Turns a numeric service result code into a text for the user. The texts come from locale string
 * IDs, which are resolved together on the first lookup that needs them and then kept in one static
 * table shared by later calls. A lookup has three outcomes: the service's own message is passed
 * through, the code is found in the table, or the unknown-code text is returned with the number
 * appended.
 */
#include "HttpErrorCode.h"

#include "Base/Locale.h"

#include <QHash>

namespace LS {
namespace {

// Holds the fallback next to the texts, so a lookup that misses needs no further call to the
// locale.
struct CodeTexts
{
    QHash<int, QString> texts;
    QString unknown;
};

// The static is initialised by the first caller, and C++ makes other threads wait until it is
// complete. The strings are copies taken at that moment, so a text that the locale gives later for
// the same ID does not reach this table.
const CodeTexts &serviceTexts()
{
    static const CodeTexts table = [] {
        // Several codes may share one ID, as 3 and 7 do. The numbering has gaps: 37 and 38 have no
        // entry and end in the unknown-code text.
        static const struct
        {
            int code;
            const char *key;
        } keys[] = {
            {1, "IDS_LOGIN_MISSING_TOKEN_UID"},
            {2, "IDS_LOGIN_INTERNAL_ERROR"},
            {3, "IDS_LOGIN_TOKEN_INVALID"},
            {4, "IDS_LOGIN_TOKEN_EXPIRED"},
            {5, "IDS_LOGIN_INTERNAL_ERROR"},
            {6, "IDS_VERSION_TOO_LOW"},
            {7, "IDS_LOGIN_TOKEN_INVALID"},
            {8, "IDS_LOGIN_EMPTY_ACCOUNT_OR_PWD"},
            {9, "IDS_SERVER_VERIFY_FAILED"},
            {10, "IDS_SERVER_VERIFY_RESPONSE_INVALID"},
            {11, "IDS_ACCOUNT_OR_PWD_ERROR"},
            {12, "IDS_INVALID_ACCOUNT"},
            {13, "IDS_SERVER_READ_REQUEST_FAILED"},
            {14, "IDS_SERVER_UNMARSHAL_REQUEST_FAILED"},
            {15, "IDS_SERVER_LOAD_DB_FAILED"},
            {16, "IDS_SERVER_INVALID_PARAM"},
            {17, "IDS_SERVER_REMOVE_DIR_ERROR"},
            {18, "IDS_SERVER_CONVERT_STATUS_ERROR"},
            {19, "IDS_SERVER_NO_TRANS_SERVICE"},
            {20, "IDS_SERVER_TRANS_FAILED"},
            {21, "IDS_SERVER_SEND_TRANS_FAILED"},
            {22, "IDS_SERVER_NO_NEED_TRANS"},
            {23, "IDS_SERVER_INVALID_DIR_NAME"},
            {24, "IDS_SERVER_NOT_FOUND_MD5"},
            {25, "IDS_SERVER_UPLOAD_FAILED"},
            {26, "IDS_SERVER_FILE_NOT_EXIST"},
            {27, "IDS_SERVER_PERMISSION_DENIED"},
            {28, "IDS_SERVER_GET_UUID_FAILED"},
            {29, "IDS_SERVER_GET_ROOM_ID_FAILED"},
            {30, "IDS_SERVER_UPLOAD_FAILED"},
            {31, "IDS_SERVER_INVALID_NAME"},
            {32, "IDS_SERVER_NOT_FOUND_INVITE_CODE"},
            {33, "IDS_SERVER_INVALID_NAME"},
            {34, "IDS_SERVER_INVALID_DIR"},
            {35, "IDS_SERVER_INVALID_FILE_NAME"},
            {36, "IDS_SERVER_NOT_FOUND_COURSE_ID"},
            {39, "IDS_SERVER_USER_STILL_INCLASS"},
            {40, "IDS_SERVER_SEND_SHORT_MSG_FAILED"},
            {41, "IDS_SERVER_USER_IN_BLACKLIST"},
            {42, "IDS_SERVER_SEND_SHORT_MSG_TOO_MANY"},
            {43, "IDS_SERVER_SEND_SHORT_MSG_WAIT_MOMENT"},
            {44, "IDS_SERVER_SEND_SHORT_MSG_WRONG_CODE"},
            {45, "IDS_SERVER_REQUEST_ACCOUNT_CENTER_FAILED"},
            {46, "IDS_SERVER_REQUEST_ACCOUNT_CENTER_GET_USER_INFO_FAILED"},
            {47, "IDS_SERVER_REQUEST_ACCOUNT_CENTER_AUTO_REGISTER_FAILED"},
            {48, "IDS_SERVER_NOT_ALLOW_GOOD"},
            {49, "IDS_SERVER_INTERNAL_SERVER_ERROR"},
            {50, "IDS_SERVER_CREATE_TRAIL_FREQUENT"},
            {51, "IDS_SHORT_MSG_EXPIRED"},
            {52, "IDS_PRAISE_REACH_UPPER_LIMIT"},
            {53, "IDS_USER_TRANS_FILE_COUNT_LIMIT"},
            {54, "IDS_CHANGE_NAME_FREQUENT"},
        };
        const Locale *locale = Locale::GetInstance();
        CodeTexts built;
        for (const auto &entry : keys)
            built.texts.insert(entry.code, locale->GetStringFromID(QLatin1String(entry.key)));
        built.unknown = locale->GetStringFromID(QStringLiteral("IDS_UNKOWN_ERROR"));
        return built;
    }();
    return table;
}

} // namespace

QString HttpErrorCode::GetErrorCodeDetail(int code, const QString &message)
{
    // An empty message never goes out as the text. Code 95 with no message goes on to the table,
    // which ends at 54, and so gives the unknown-code text followed by ":95".
    if (code >= 91 && !message.isEmpty())
        return message;
    const CodeTexts &table = serviceTexts();
    const auto it = table.texts.constFind(code);
    if (it != table.texts.constEnd())
        return it.value();
    // Zero and negative codes land here too, since the table starts at 1.
    return table.unknown + QLatin1Char(':') + QString::number(code);
}

} // namespace LS
