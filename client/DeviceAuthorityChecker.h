#pragma once

namespace LS {

// Reads and requests the system permissions for microphone, camera and photo
// library. This platform asks for none, so every device counts as authorised.
class DeviceAuthorityChecker
{
public:
    enum AuthorityStatus {
        Unknown = 0,
        NotDetermined = 1,
        Denied = 2,
        Restricted = 3,
        Authorized = 4,
    };

    int GetMicAuthorityStatus();
    int GetCameraAuthorityStatus();
    int GetPhotoAuthorityStatus();

    void AskMicAuthority();
    void AskCameraAuthority();
    void AskPhotoAuthority();
};

} // namespace LS
