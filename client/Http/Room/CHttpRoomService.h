#pragma once

#include <cstdint>
#include <string>

namespace LS {

// A room-service client for code without a Qt event loop: each call blocks on
// libcurl until the answer is in. Results are texts: the answer's "data" as JSON
// when the service accepted the call, otherwise a text beginning "DEMO:" that
// says what went wrong.
class CHttpRoomService
{
public:
    // baseUrl ends with "/"; the command is appended to it.
    explicit CHttpRoomService(std::string baseUrl);

    std::string ConnectRoom(int32_t roomId, int32_t uid, const std::string &deviceData);
    std::string CreateRoom(int32_t teacherId, int32_t studentId, const std::string &orderId);
    std::string DestroyRoom(int32_t roomId);
    std::string GetRoomStatus(int32_t roomId);

    static bool IsFailure(const std::string &result);

    // Reads an answer envelope ("statusCode", "success", "msg", "data").
    static std::string ParseResult(const std::string &body);

private:
    std::string Post(const std::string &command, const std::string &body);

    std::string m_baseUrl;
};

} // namespace LS
