#pragma once

// Names by which the client, the log uploader and the updater find each other, the
// messages they exchange and the keys of their key=value command lines.
namespace LS {

constexpr char MAIN_APP_IDENTIFIER[] = "marlo_classroom";
constexpr char UPLOADER_IDENTTIFIER[] = "marlo_classroom_uploader";
constexpr char UPDATER_IDENTIFIER[] = "marlo_classroom_updater";
constexpr char LOG_UPLOADER_EXE[] = "marlo_classroom_loguploader";
constexpr char MAIN_RPOC_EXE[] = "marlo_classroom";

constexpr char APP_SHOW_MSG[] = "app_show";
constexpr char APP_EXIT_MSG[] = "app_exit";

constexpr char CMD_LINE_ARG_NO_CHECK_UPDATE[] = "noCheckUpdate";
constexpr char CMD_LINE_ARG_APP_DIR[] = "appDir";
constexpr char CMD_LINE_ARG_ENV[] = "env";
constexpr char CMD_LINE_ARG_UPDATE_INFO_PATH[] = "updateInfoPath";
constexpr char CMD_LINE_ARG_HOTFIX_INFO_PATH[] = "hotfixInfoPath";
constexpr char CMD_LINE_ARG_UPDATE_TYPE[] = "ut";

} // namespace LS
