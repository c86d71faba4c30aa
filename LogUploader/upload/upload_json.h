#pragma once

#include <rapidjson/document.h>

#include <string>

// Typed member look-ups on parsed JSON that may lack a member or hold the wrong kind.
namespace upload_json {

inline bool isString(const rapidjson::Value &object, const char *name)
{
    if (!object.IsObject())
        return false;
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsString();
}

inline bool isInt(const rapidjson::Value &object, const char *name)
{
    if (!object.IsObject())
        return false;
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsInt();
}

// The member's text, or the fallback when it is missing or no string.
inline std::string text(const rapidjson::Value &object, const char *name, const char *fallback = "")
{
    return isString(object, name) ? object[name].GetString() : fallback;
}

} // namespace upload_json
