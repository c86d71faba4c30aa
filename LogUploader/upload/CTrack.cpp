/*
 * Builds a JSON record for each tracked step and passes it through a mutex-guarded list to one
 * worker thread, which discards it. Records are accepted between Start and Stop; outside that span
 * TrackOrderState returns without building one. The public fields supply the order, user and room
 * values and are read while the record is built, so they have to be set before the call.
 */
#include "CTrack.h"

#include <curl/curl.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>

namespace {

const TrackStep kDefaultStep = 698;
const char kPlaceholderOrderId[] = "8888888888";
const unsigned kPlaceholderId = 88888888;

const char *prefixOf(int env)
{
    switch (env) {
    case 1:
        return "rd";
    case 2:
        return "qa";
    case 3:
        return "pd";
    default:
        return "unkown";
    }
}

// Zero counts as "not set".
unsigned orPlaceholder(int id)
{
    return id == 0 ? kPlaceholderId : static_cast<unsigned>(id);
}

} // namespace

CTrack::CTrack()
{
    curl_global_init(CURL_GLOBAL_ALL);
}

CTrack::~CTrack()
{
    // The worker uses the mutex, the condition and the list, so it has to be joined before they
    // are destroyed.
    Stop();
    curl_global_cleanup();
}

void CTrack::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running)
        return;
    m_running = true;
    // Drops what an earlier run left behind, which can include the empty entry from Stop.
    m_queue.clear();
    if (!m_thread)
        m_thread = new std::thread(&CTrack::ProcessQueue, this);
}

void CTrack::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running)
            return;
        m_running = false;
        // The worker waits for a non-empty list, not for m_running: without this entry it could
        // sleep on and the join below would never return.
        m_queue.push_back(std::string());
    }
    m_cond.notify_all();
    if (m_thread) {
        // Joined with the mutex released, because the worker needs it to get out of its wait.
        m_thread->join();
        delete m_thread;
        m_thread = nullptr;
    }
}

std::string CTrack::BuildTrackJson(TrackStep step, TrackCode code, const TrackMarkHeader *mark)
{
    TrackData data;
    data.order_id = prefixOf(env_num);
    // With env_num 2 and order_id "A1", step 5 gives "qaA1"; step 698 gives "qa8888888888", and so
    // does an empty order_id.
    data.order_id += (step != kDefaultStep && !order_id.empty()) ? order_id : kPlaceholderOrderId;
    data.version = m_version;
    data.terminal = terminal;
    data.ts = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    data.step = step;
    data.room_id = room_id;
    data.uid = uid;
    data.code = code;
    data.delay = 0;
    std::string json;
    GetTrackJsonData(&data, mark, json);
    return json;
}

void CTrack::TrackOrderState(TrackStep step, TrackCode code, const TrackMarkHeader *mark)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running)
            return;
    }
    // Built outside the lock, so that formatting does not hold up the worker.
    std::string json = BuildTrackJson(step, code, mark);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(json));
    }
    m_cond.notify_one();
}

void CTrack::GetTrackJsonData(const TrackData *data, const TrackMarkHeader *mark, std::string &json)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("order_id");
    w.String(data->order_id.c_str());
    w.Key("ver");
    w.Int(data->version);
    w.Key("terminal");
    w.Int(data->terminal);
    w.Key("ts");
    w.Int64(data->ts);
    w.Key("body");
    w.StartObject();
    w.Key("step");
    w.Int(data->step);
    w.Key("roomid");
    w.Uint(orPlaceholder(data->room_id));
    w.Key("uid");
    w.Uint(orPlaceholder(data->uid));
    w.Key("code");
    w.Int(data->code);
    w.Key("delay");
    w.Int(data->delay);
    w.Key("client_ver");
    w.String(client_ver.c_str());
    w.Key("mark");
    // Stays an empty object when mark is null or its type is neither of the two below.
    w.StartObject();
    const char *fileName = mark && mark->file_name ? mark->file_name : "";
    if (mark && mark->type == TRACK_MARK_PROGRESS) {
        // The cast is unchecked: type has to name the struct that the mark really is, or this
        // reads foreign memory.
        const auto *progress = static_cast<const TrackMarkUploadData *>(mark);
        w.Key("total_time");
        w.Int(progress->total_time);
        w.Key("speed");
        w.Int(progress->speed);
        w.Key("ratio");
        w.Int(progress->ratio);
        w.Key("file_size");
        w.Int(progress->file_size);
        w.Key("file_name");
        w.String(fileName);
    } else if (mark && mark->type == TRACK_MARK_FAILURE) {
        const auto *failure = static_cast<const TrackMarkUploadFailData *>(mark);
        w.Key("code");
        w.Int(failure->code);
        w.Key("detail");
        // Passing the length keeps text after a zero byte in detail.
        w.String(failure->detail.c_str(), rapidjson::SizeType(failure->detail.size()));
        w.Key("file_name");
        w.String(fileName);
    }
    w.EndObject();
    w.EndObject();
    w.EndObject();
    json.assign(buffer.GetString(), buffer.GetSize());
}

bool CTrack::UploadTrack(const std::string &, const std::string &, int)
{
    return true;
}

std::string CTrack::GetOrderPrefix()
{
    return prefixOf(env_num);
}

void CTrack::ProcessQueue()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The wait gives up the mutex while asleep and holds it again on return, so m_running and the
    // list are read under it. After Stop at most one more entry is taken; the others stay until
    // the next Start clears them.
    while (m_running) {
        m_cond.wait(lock, [this] { return !m_queue.empty(); });
        // Records are only taken off the queue; no endpoint receives them.
        m_queue.pop_front();
    }
}
