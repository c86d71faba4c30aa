// Small JSON POSTs against the local service, a fixed number in flight, through the
// client's HTTP engine and through a plain libcurl multi loop in the same run.
// Reports requests per second and p50/p99 latency (from queueing to the answer
// reaching the caller's thread).

#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Global/HttpReply.h"
#include "Http/Global/HttpRequest.h"

#include "LocalService.h"
#include "LocalServiceThread.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <tuple>
#include <vector>

namespace {

// Each number in flight runs in rounds, the engine's right after its baseline's, so that a change
// in the machine's load weighs on both sides of a round's ratio alike; the ratio reported is the
// median of the rounds'.
constexpr int kRounds = 5;
// The length of one run, and what the percentile places rest on: with 2000 sorted latencies p50 is
// element 1000 and p99 element 1980, which leaves 19 slower ones above it.
constexpr int kRequests = 2000;
const QByteArray kBody = "{\"uid\":1001,\"room_id\":42,\"event\":\"bench\"}";

using Clock = std::chrono::steady_clock;

// Failed requests are counted in the rate and the latencies too, so the figures of a run with
// failures above 0 don't describe answered requests alone.
struct RunResult
{
    double rps = 0;
    double p50Us = 0;
    double p99Us = 0;
    int failures = 0;
};

// Filled by report while the benchmarks run and read by main afterwards. A second run with the
// same key replaces the first.
std::map<std::tuple<int, int, int>, RunResult> g_results; // (kind, in flight, round) -> result
QString g_url;

// Takes its own copy of the latencies because it sorts them. There must be at least one, since the
// percentiles index the vector directly; both callers pass kRequests of them.
RunResult summarise(std::vector<double> latenciesUs, Clock::duration elapsed, int failures)
{
    std::sort(latenciesUs.begin(), latenciesUs.end());
    RunResult result;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    result.rps = double(latenciesUs.size()) / seconds;
    result.p50Us = latenciesUs[latenciesUs.size() / 2];
    result.p99Us = latenciesUs[latenciesUs.size() * 99 / 100];
    result.failures = failures;
    return result;
}

// Keeps the number in flight steady by letting each finished request start the next. With 8 in
// flight, the first 8 come from the loop below, the next 1992 from finish handlers, and the last 8
// finishes start nothing. The engine's thread must already be running, and inFlight must not
// exceed kRequests, as the first loop doesn't check it.
RunResult runEngine(int inFlight)
{
    auto *manager = LS::GlobalNetworkManager::GetInstance();
    std::vector<double> latencies;
    latencies.reserve(kRequests);
    int started = 0;
    int failures = 0;
    QEventLoop loop;

    // A std::function rather than a plain lambda, so that the body can call itself through the
    // captured name.
    std::function<void()> sendOne = [&] {
        ++started;
        LS::HttpRequest request;
        request.setUrl(g_url);
        request.setJsonRequestHeader();
        request.setData(kBody);
        const Clock::time_point begin = Clock::now();
        LS::HttpReply *reply = manager->post(request);
        // The reply is the context object, so the handler runs in the thread the reply belongs to.
        // The reply and its start time are captured by value because sendOne has returned by the
        // time the signal comes; the counters and the loop are captured by reference and live
        // until loop.exec() returns.
        QObject::connect(reply, &LS::HttpReply::finished, reply, [&, reply, begin] {
            latencies.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
            if (reply->hasError())
                ++failures;
            // Deleted later because the reply is still emitting its signal here.
            reply->deleteLater();
            if (started < kRequests)
                sendOne();
            else if (int(latencies.size()) == kRequests)
                loop.quit();
        });
    };

    const Clock::time_point begin = Clock::now();
    for (int i = 0; i < inFlight; ++i)
        sendOne();
    loop.exec();
    return summarise(std::move(latencies), Clock::now() - begin, failures);
}

// Returning the full size tells libcurl the data was taken; a smaller number would abort the
// transfer. Without a write function the body would go to standard output.
size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// Drives all transfers on the calling thread and replaces each finished one at once, as runEngine
// does. The header list is shared by every request and asks for the connection to be closed after
// each, so requests don't reuse one.
RunResult runPlainCurl(int inFlight)
{
    CURLM *multi = curl_multi_init();
    const QByteArray url = g_url.toUtf8();
    curl_slist *headers = curl_slist_append(nullptr, "Connection:close");
    headers = curl_slist_append(headers, "Content-Type:application/json");
    std::map<CURL *, Clock::time_point> begins;
    std::vector<double> latencies;
    latencies.reserve(kRequests);
    int started = 0;
    int failures = 0;

    auto sendOne = [&] {
        ++started;
        CURL *easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.constData());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(kBody.size()));
        // libcurl keeps this pointer and doesn't copy the body, so the bytes must outlive the
        // transfer; kBody lasts as long as the program. The header list is likewise only pointed
        // to, hence freed after the loop.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, kBody.constData());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discard);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 2000L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // The clock starts before the handle is queued, so time spent waiting inside the multi
        // handle counts as latency.
        begins[easy] = Clock::now();
        curl_multi_add_handle(multi, easy);
    };

    const Clock::time_point begin = Clock::now();
    for (int i = 0; i < inFlight; ++i)
        sendOne();
    int running = 0;
    while (int(latencies.size()) < kRequests) {
        curl_multi_perform(multi, &running);
        int pending = 0;
        while (CURLMsg *msg = curl_multi_info_read(multi, &pending)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            // The message is no longer valid once its handle is removed, so the handle and the
            // result are read before that.
            CURL *easy = msg->easy_handle;
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            if (msg->data.result != CURLE_OK || status != 200)
                ++failures;
            // A failed transfer adds a latency as well; otherwise the outer loop would never reach
            // kRequests.
            latencies.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - begins[easy]).count());
            begins.erase(easy);
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            if (started < kRequests)
                sendOne();
        }
        // Sleeps until a socket is ready or a libcurl timer is due, 500 ms at the longest. Skipped
        // after the last answer, so that the wait isn't added to the elapsed time.
        if (int(latencies.size()) < kRequests)
            curl_multi_poll(multi, nullptr, 0, 500, nullptr);
    }
    // Taken before the clean-up, which is not part of the rate.
    const Clock::duration elapsed = Clock::now() - begin;
    curl_slist_free_all(headers);
    curl_multi_cleanup(multi);
    return summarise(std::move(latencies), elapsed, failures);
}

enum Kind { PlainCurl = 0, Engine = 1 };

// The ranges are in the order of Args in registerBenchmarks: the number in flight, then the round.
void report(benchmark::State &state, Kind kind, const RunResult &result)
{
    state.counters["req_per_s"] = result.rps;
    state.counters["p50_us"] = result.p50Us;
    state.counters["p99_us"] = result.p99Us;
    state.counters["failures"] = result.failures;
    g_results[{kind, int(state.range(0)), int(state.range(1))}] = result;
}

void BM_PlainCurlMulti(benchmark::State &state)
{
    RunResult result;
    for (auto _ : state)
        result = runPlainCurl(int(state.range(0)));
    report(state, PlainCurl, result);
}

void BM_HttpEngine(benchmark::State &state)
{
    RunResult result;
    for (auto _ : state)
        result = runEngine(int(state.range(0)));
    report(state, Engine, result);
}

// Registers 3 × 5 × 2 = 30 benchmarks. The innermost loop is the kind, which places the engine's
// run directly after the baseline's of the same round.
void registerBenchmarks()
{
    for (int inFlight : {1, 8, 64}) {
        for (int round = 0; round < kRounds; ++round) {
            for (const auto &[name, function] : {std::pair{"BM_PlainCurlMulti", &BM_PlainCurlMulti},
                                                 std::pair{"BM_HttpEngine", &BM_HttpEngine}}) {
                // Real time, because much of a run is spent waiting or, for the engine, on another
                // thread, which the calling thread's processor time would miss.
                benchmark::RegisterBenchmark(name, function)
                    ->Args({inFlight, round})
                    ->Iterations(1)
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

// The local service stands in for a server on another machine. Given three processors or more,
// it gets the last one to itself and the client's side (the libcurl loop, or the caller's
// thread and the engine's) shares the others, so that neither side waits for a processor the
// service is using. Threads keep the processors of the thread that starts them.
class ProcessorSplit
{
public:
    // Picks the highest processor the calling thread may use: of {2, 5, 7} the service gets 7 and
    // the client 2 and 5. If the mask can't be read or holds fewer than three, m_last stays -1 and
    // the two methods below do nothing.
    ProcessorSplit()
    {
        CPU_ZERO(&m_all);
        if (sched_getaffinity(0, sizeof(m_all), &m_all) != 0 || CPU_COUNT(&m_all) < 3)
            return;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_all))
                m_last = cpu;
        }
    }
    bool apart() const { return m_last >= 0; }
    void forService()
    {
        if (!apart())
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(m_last, &one);
        sched_setaffinity(0, sizeof(one), &one);
    }
    // Starts from the full set read at construction, so it also undoes the narrowing forService
    // applied to the same thread.
    void forClient()
    {
        if (!apart())
            return;
        cpu_set_t rest = m_all;
        CPU_CLR(m_last, &rest);
        sched_setaffinity(0, sizeof(rest), &rest);
    }

private:
    cpu_set_t m_all;
    int m_last = -1;
};

// The client writes info lines to its log file; here they are formatted and dropped.
void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(dropMessages);
    curl_global_init(CURL_GLOBAL_ALL);

    ProcessorSplit processors;
    // The order matters, as threads inherit the mask: the service starts while this thread is
    // confined to the last processor, and the engine's thread starts only after forClient.
    processors.forService();
    LS::Test::LocalServiceThread service;
    const bool started = service.startAndWait();
    processors.forClient();
    std::printf("local service %s\n",
                processors.apart() ? "on a processor of its own" : "sharing the processors");
    if (!started) {
        std::fprintf(stderr, "local service did not start\n");
        return 1;
    }
    service.service()->addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/bench"),
                                LS::Test::ScriptedReply::json("{\"code\":0,\"msg\":\"ok\"}"));
    g_url = service.baseUrl() + QStringLiteral("api/v1/bench");
    LS::GlobalNetworkManager::GetInstance()->startThread();

    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // The engine's rate against plain libcurl's, at every number in flight.
    constexpr double kGoal = 0.8;
    std::printf("\n%-10s %12s %12s %8s %6s %10s %10s %10s %10s\n", "in flight", "curl req/s",
                "engine req/s", "ratio", "goal", "curl p50", "engine p50", "curl p99",
                "engine p99");
    // Rates and latencies: medians of the rounds; the ratio: the median of the rounds' ratios.
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        // With an even count this is the upper of the two middle values; with all five rounds it
        // is the third.
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    for (int inFlight : {1, 8, 64}) {
        // Indexed by kind (0 libcurl, 1 engine), then by figure: rate, p50, p99.
        std::vector<double> figures[2][3];
        std::vector<double> ratios;
        for (int round = 0; round < kRounds; ++round) {
            const auto plain = g_results.find({PlainCurl, inFlight, round});
            const auto engine = g_results.find({Engine, inFlight, round});
            // A benchmark filter on the command line can leave out one side of a round; such a
            // round has no ratio.
            if (plain == g_results.end() || engine == g_results.end())
                continue;
            for (const auto &[kind, result] :
                 {std::pair{0, plain->second}, std::pair{1, engine->second}}) {
                figures[kind][0].push_back(result.rps);
                figures[kind][1].push_back(result.p50Us);
                figures[kind][2].push_back(result.p99Us);
            }
            // The median of these can differ from the quotient of the printed rates. For curl
            // rates 100, 200, 300 and engine rates 90, 100, 330 the ratios are 0.9, 0.5 and 1.1,
            // so 0.9 is reported, while the medians 100 and 200 would give 0.5.
            ratios.push_back(engine->second.rps / plain->second.rps);
        }
        if (ratios.empty())
            continue;
        const double ratio = median(ratios);
        // The sign compares the unrounded ratio: 0.796 prints as 0.80 and still gets "<". Missing
        // the goal doesn't change the exit code.
        std::printf("%-10d %12.0f %12.0f %8.2f %s%.2f %8.0fus %8.0fus %8.0fus %8.0fus\n", inFlight,
                    median(figures[0][0]), median(figures[1][0]), ratio,
                    ratio >= kGoal ? ">=" : "< ", kGoal, median(figures[0][1]),
                    median(figures[1][1]), median(figures[0][2]), median(figures[1][2]));
    }

    // The client's thread ends first, while the service it talks to is still running.
    LS::GlobalNetworkManager::GetInstance()->exitThread();
    service.stopAndWait();
    return 0;
}
