#pragma once

#include "IZoneFrame.h"
#include "Recording.h"
#include "Room.h"
#include "UserTable.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Zontra {
namespace Internal {

// Plays a recording made by the room service: the room's events come out at the pace
// they were recorded, with progress reports, seeking, pausing and resuming.
class ReplayPlayer : public IReplayPlayer
{
public:
    using Poster = std::function<void(std::vector<RoomTask>)>;

    // Null when the file is missing or not a recording.
    static std::unique_ptr<ReplayPlayer>
    open(const std::string &path, uint32_t roomId, Poster poster);
    ~ReplayPlayer() override;

    void seek(uint32_t position_ms) override;
    void pause() override;
    void resume() override;
    int state() const override;

    bool user(uint32_t uid, UserInfo &out) const;
    bool userState(uint32_t uid, uint32_t &state) const;
    std::vector<UserInfo> users() const;

    // How many times faster than the clock every replay plays.
    static void setSpeed(double factor);

private:
    using Entry = RecordedLine;

    ReplayPlayer(uint32_t roomId, Poster poster, std::vector<Entry> entries, int64_t startTs);
    void run();
    void apply(const Entry &entry);

    const uint32_t m_roomId;
    const Poster m_post;
    const std::vector<Entry> m_entries;
    const int64_t m_startTs;
    int64_t m_total = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_state = STATE_LOADING;
    bool m_stopping = false;
    bool m_seekPending = false;
    int64_t m_seekTarget = 0;
    UserTable m_users;
    std::thread m_thread;
};

} // namespace Internal
} // namespace Zontra
