/*
 * Declares the tracking record, the two kinds of detail it can carry and the class that turns both
 * into JSON and queues the text. A caller fills a mark and hands it to TrackOrderState; the text
 * is complete before that call returns, so the mark may live on the caller's stack.
 */
#pragma once

#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>

typedef int TrackStep;
typedef int TrackCode;

enum {
    TRACK_CODE_UPLOAD_DONE = 0,
    TRACK_CODE_CHUNK_ACCEPTED = 201,
    TRACK_CODE_TRANSFER_ERROR = 209,
    TRACK_CODE_ANSWER_REFUSED = 210,
    TRACK_CODE_CREDENTIAL_FAILED = 302,
};

enum { TRACK_MARK_PROGRESS = 1, TRACK_MARK_FAILURE = 2 };

struct TrackMarkHeader
{
    // Tells GetTrackJsonData which derived struct to cast to; the derived constructors set it.
    int type = 0;
    // Not owned: has to stay valid through the call. Null is written as an empty name.
    const char *file_name = "";
};

struct TrackMarkUploadData : TrackMarkHeader
{
    TrackMarkUploadData() { type = TRACK_MARK_PROGRESS; }
    int total_time = 0;
    int speed = 0;
    int file_size = 0;
    int ratio = 0;
};

struct TrackMarkUploadFailData : TrackMarkHeader
{
    TrackMarkUploadFailData() { type = TRACK_MARK_FAILURE; }
    int code = 0;
    std::string detail;
};

struct TrackData
{
    std::string order_id;
    int version = 0;
    int terminal = 0;
    // Milliseconds of the system clock.
    int64_t ts = 0;
    int step = 0;
    // 0 is written as 88888888, as it is for uid.
    int room_id = 0;
    int uid = 0;
    int code = 0;
    int delay = 0;
};

// Turns transfer outcomes into JSON tracking records and hands them to a thread
// that takes them off the queue. Nothing is sent anywhere.
class CTrack
{
public:
    CTrack();
    ~CTrack();
    CTrack(const CTrack &) = delete;
    CTrack &operator=(const CTrack &) = delete;

    void Start();
    void Stop();
    void TrackOrderState(TrackStep step, TrackCode code, const TrackMarkHeader *mark);
    void GetTrackJsonData(const TrackData *data, const TrackMarkHeader *mark, std::string &json);
    bool UploadTrack(const std::string &, const std::string &, int);
    std::string GetOrderPrefix();

    // The record TrackOrderState queues, without queueing it.
    std::string BuildTrackJson(TrackStep step, TrackCode code, const TrackMarkHeader *mark);

    // 1, 2 and 3 put "rd", "qa" and "pd" before the order id.
    int env_num = 2;
    int terminal = 0;
    std::string client_ver = "1.0.0";
    int uid = 123456;
    std::string user_text = "123456";
    std::string order_id;
    int room_id = 123456;
    std::string track_url;

private:
    void ProcessQueue();

    // Guarded by m_mutex, as m_queue is.
    bool m_running = false;
    // Owned; Stop joins and deletes it.
    std::thread *m_thread = nullptr;
    std::list<std::string> m_queue;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_version = 1;
};
