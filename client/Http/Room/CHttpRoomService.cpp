/*
 * Turns each room command into one blocking HTTP POST and its answer into a single text. A public
 * call builds a JSON body with makeBody and passes it to Post, which runs a libcurl transfer of
 * its own and hands a 200 answer to ParseResult. What goes wrong on the way becomes a text from
 * failure(), which IsFailure recognises by its prefix. Calls share only the base URL, which is not
 * changed after construction.
 */
#include "CHttpRoomService.h"

#include <curl/curl.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <utility>

namespace LS {
namespace {

const char kFailure[] = "DEMO:";
constexpr long kTimeoutSeconds = 15;

// libcurl may deliver a body in several pieces, so each one is appended. Returning anything but
// size * count would make it abort the transfer.
size_t appendBody(char *data, size_t size, size_t count, void *target)
{
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

std::string failure(const std::string &why)
{
    return std::string(kFailure) + ' ' + why;
}

std::string toJson(const rapidjson::Value &value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Fill adds its members through the document's own allocator, so they live as long as the
// document; the returned text is a copy that outlives it.
template<typename Fill> std::string makeBody(Fill fill)
{
    rapidjson::Document document(rapidjson::kObjectType);
    fill(document, document.GetAllocator());
    return toJson(document);
}

} // namespace

CHttpRoomService::CHttpRoomService(std::string baseUrl) : m_baseUrl(std::move(baseUrl)) {}

std::string
CHttpRoomService::ConnectRoom(int32_t roomId, int32_t uid, const std::string &deviceData)
{
    return Post("connectRoom", makeBody([&](rapidjson::Document &d, auto &a) {
                    d.AddMember("uid", uid, a);
                    d.AddMember("roomid", roomId, a);
                    // Given the allocator, the value holds its own copy of the text.
                    d.AddMember("data", rapidjson::Value(deviceData.c_str(), a), a);
                }));
}

std::string
CHttpRoomService::CreateRoom(int32_t teacherId, int32_t studentId, const std::string &orderId)
{
    return Post("createRoom", makeBody([&](rapidjson::Document &d, auto &a) {
                    d.AddMember("tid", teacherId, a);
                    d.AddMember("uid", studentId, a);
                    d.AddMember("orderid", rapidjson::Value(orderId.c_str(), a), a);
                }));
}

std::string CHttpRoomService::DestroyRoom(int32_t roomId)
{
    return Post("destroyRoom", makeBody([&](rapidjson::Document &d, auto &a) {
                    d.AddMember("roomid", roomId, a);
                }));
}

std::string CHttpRoomService::GetRoomStatus(int32_t roomId)
{
    return Post("getRoomInfo", makeBody([&](rapidjson::Document &d, auto &a) {
                    d.AddMember("roomid", roomId, a);
                }));
}

bool CHttpRoomService::IsFailure(const std::string &result)
{
    // sizeof counts the closing NUL, so 6 - 1 = 5 characters are compared. An empty or shorter
    // result does not match and is no failure.
    return result.compare(0, sizeof(kFailure) - 1, kFailure) == 0;
}

std::string CHttpRoomService::ParseResult(const std::string &body)
{
    rapidjson::Document document;
    document.Parse(body.c_str(), body.size());
    if (document.HasParseError() || !document.IsObject())
        return failure("unreadable answer");
    const auto status = document.FindMember("statusCode");
    if (status == document.MemberEnd() || !status->value.IsInt())
        return failure("answer without statusCode");
    const auto success = document.FindMember("success");
    // Both fields must agree: statusCode 0, and success either true or a nonzero integer. An
    // answer with statusCode 0 and success false, or with no success at all, is refused.
    const bool accepted = status->value.GetInt() == 0 && success != document.MemberEnd() &&
                          ((success->value.IsBool() && success->value.GetBool()) ||
                           (success->value.IsInt() && success->value.GetInt() != 0));
    if (!accepted) {
        std::string why = "refused, statusCode " + std::to_string(status->value.GetInt());
        const auto msg = document.FindMember("msg");
        if (msg != document.MemberEnd() && msg->value.IsString())
            why += ": " + std::string(msg->value.GetString(), msg->value.GetStringLength());
        return failure(why);
    }
    // An accepted call without data gives the empty text, which callers must not take for a
    // failure. A string comes back without its quotes, "abc" as abc, while an object, array or
    // number is written out as JSON.
    const auto data = document.FindMember("data");
    if (data == document.MemberEnd() || data->value.IsNull())
        return std::string();
    if (data->value.IsString())
        return std::string(data->value.GetString(), data->value.GetStringLength());
    return toJson(data->value);
}

std::string CHttpRoomService::Post(const std::string &command, const std::string &body)
{
    // The owning pointers release the handle and the header list on every return path below. The
    // list must stay alive until the transfer has ended.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return failure("no transfer handle");
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(nullptr, "Content-Type:application/json"), &curl_slist_free_all);
    const std::string url = m_baseUrl + command;
    std::string answer;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    // libcurl keeps only this pointer and makes no copy, so body must outlive the transfer. The
    // size is given explicitly so that libcurl need not look for a closing NUL.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kTimeoutSeconds);
    // Keeps libcurl from using signals for its timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    const CURLcode code = curl_easy_perform(curl.get());
    if (code != CURLE_OK)
        return failure(std::string("transfer failed: ") + curl_easy_strerror(code));
    // CURLE_OK only says that the transfer completed: a 404 answer gets this far too, and its body
    // must not be read as an envelope.
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status != 200)
        return failure("HTTP status " + std::to_string(status));
    return ParseResult(answer);
}

} // namespace LS
