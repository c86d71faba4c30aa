/*
 * Holds compile-time constants only: paths and file names on the update host, and the JSON keys by
 * which UpdateUtility reads the update information.
 */
#pragma once

#include "Base/AppIdentity.h"

// Where update information lies on the update host (a setting of the installation)
// and the keys of the update-information file.
namespace LS {

// Begins with a slash because UpdateBaseUrl strips those at the end of the host before it appends
// this path.
constexpr char UPDATE_BASE_URL_MAC[] = "/client/classroom-mac/";
constexpr char UPDATE_BASE_URL_WINDOWS[] = "/client/classroom-pc/";
constexpr char UPDATE_INFO_NAME[] = "update_info";
constexpr char UPDATE_INFO_TEST[] = "update_info_qa";
constexpr char HOTFIX_UPDATE_BASE_URL_WINDOWS_TEST[] = "/client/classroom-pc/hotfix/";
constexpr char HOTFIX_INFO_NAME[] = "hotfix_info";

// Lookup is case-sensitive, and a key that does not match reads as empty, 0 or false instead of
// failing.
constexpr char LATEST_VERSION_SECTION[] = "latestVer";
// Read at two levels: at the top of the file and in each entry of "patches".
constexpr char INSTALLER_SECTION[] = "installer";
constexpr char PATCHES_SECTION[] = "patches";
constexpr char VERSION_SECTION[] = "version";
constexpr char DATE_SECTION[] = "date";
constexpr char DIFF_PATCH_SECTION[] = "diffPatch";
constexpr char DIFF_PATCH_SIZE_SECTION[] = "diffPatchSize";
constexpr char TOTAL_PATCH_SECTION[] = "totalPatch";
constexpr char TOTAL_PATCH_SIZE_SECTION[] = "totalPatchSize";
constexpr char MD5_SECTION[] = "md5File";
constexpr char CONFIG_SECTION[] = "configUrl";
constexpr char LOG_SECTION[] = "updateLog";
constexpr char FORCE_UPDATE_SECTION[] = "forceUpdate";
constexpr char TOTAL_UPDATE_SECTION[] = "totalUpdate";

} // namespace LS
