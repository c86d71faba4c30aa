/*
 * Reports each permission as granted without asking the system, so a caller's request does nothing
 * and its next query gives the same answer.
 */
#include "DeviceAuthorityChecker.h"

namespace LS {

int DeviceAuthorityChecker::GetMicAuthorityStatus()
{
    return Authorized;
}

int DeviceAuthorityChecker::GetCameraAuthorityStatus()
{
    return Authorized;
}

int DeviceAuthorityChecker::GetPhotoAuthorityStatus()
{
    return Authorized;
}

void DeviceAuthorityChecker::AskMicAuthority() {}

void DeviceAuthorityChecker::AskCameraAuthority() {}

void DeviceAuthorityChecker::AskPhotoAuthority() {}

} // namespace LS
