#pragma once

#include "ZontraTypes.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace Zontra {
namespace Internal {

// The members' records by uid, under a lock of their own: readers (an interface thread asking for
// a record at every turn) never wait for whatever else the owner holds its own lock for.
class UserTable
{
public:
    bool user(uint32_t uid, UserInfo &out) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_users.find(uid);
        if (it == m_users.end())
            return false;
        out = it->second;
        return true;
    }

    // The state bits alone, without copying the rest of the record.
    bool userState(uint32_t uid, uint32_t &state) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_users.find(uid);
        if (it == m_users.end())
            return false;
        state = it->second.state;
        return true;
    }

    std::vector<UserInfo> users() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<UserInfo> list;
        for (const auto &entry : m_users)
            list.push_back(entry.second);
        return list;
    }

    bool contains(uint32_t uid) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_users.count(uid) != 0;
    }

    // visit(uid, state bits) for every member, under the table's lock.
    template<typename Visit> void forEachState(Visit visit) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &entry : m_users)
            visit(entry.first, entry.second.state);
    }

    void set(const UserInfo &info)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_users[info.uid] = info;
    }

    // The record that went, when there was one.
    bool take(uint32_t uid, UserInfo *gone = nullptr)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_users.find(uid);
        if (it == m_users.end())
            return false;
        if (gone)
            *gone = it->second;
        m_users.erase(it);
        return true;
    }

    // A member's new state bits; false (nothing changed) for a uid that is not in the table.
    bool setState(uint32_t uid, uint32_t state, uint32_t *old = nullptr)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_users.find(uid);
        if (it == m_users.end())
            return false;
        if (old)
            *old = it->second.state;
        it->second.state = state;
        return true;
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_users.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::map<uint32_t, UserInfo> m_users;
};

} // namespace Internal
} // namespace Zontra
