// A 200 MB upload through the upload library, as the cloud drive calls it (with the hash of its
// pre-check) and as the log uploader does (the library hashes), against a plain libcurl loop
// that posts the same 256 KiB chunks to the same loopback store, with and without hashing each
// chunk; and the library's file hash against a plain read-and-hash loop with the same MD5 code.
#include "Base64.h"
#include "FileStore.h"
#include "LocalService.h"
#include "LocalServiceThread.h"
#include "MD5.h"
#include "upload_sdk.h"
#include "upload_token.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
const char kTokenKey[] = "00112233445566778899aabbccddeeff0f1e2d3c4b5a69788796a5b4c3d2e1f0";
const qint64 kFileSize = 200LL * 1024 * 1024;
const size_t kChunk = 262144;

// The source, the store and the library's database in memory where the machine offers it: the
// disk, which other work on the machine shares, stays out of the measurement.
QString scratchTemplate()
{
    const QString memory = QStringLiteral("/dev/shm");
    return (QDir(memory).exists() ? memory : QDir::tempPath()) +
           QStringLiteral("/bench_upload-XXXXXX");
}

struct Fixture
{
    QTemporaryDir dir{scratchTemplate()};
    QString file;
    std::unique_ptr<LS::Test::FileStore> store;
    std::unique_ptr<LS::Test::LocalServiceThread> server;
    int serial = 0;
};

Fixture *g_fixture = nullptr;
std::atomic<bool> g_done{false};
enum Sample {
    LibraryLog,
    LibraryDrive,
    PlainCurl,
    PlainCurlHashing,
    Md5File,
    PlainHash,
    LibraryTransfer,
    SampleCount
};
// Throughput of every run in MB/s, by what was measured.
std::vector<double> g_samples[SampleCount];
// How long the caller of a hand-over waited, in ms: [0] the library hashes, [1] the
// caller brings the hash of its own pre-check, as the client does.
std::vector<double> g_handOverMs[2];

void keep(Sample sample, double seconds)
{
    g_samples[sample].push_back(kFileSize / 1048576.0 / seconds);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void onProgress(const char *, int percent, void *)
{
    if (percent == 100)
        g_done = true;
}

size_t collect(void *data, size_t size, size_t count, void *target)
{
    static_cast<std::string *>(target)->append(static_cast<const char *>(data), size * count);
    return size * count;
}

bool setUp()
{
    auto *f = new Fixture;
    f->file = f->dir.filePath(QStringLiteral("source.bin"));
    QFile out(f->file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    quint32 x = 12345;
    for (qint64 written = 0; written < kFileSize; written += block.size()) {
        for (int i = 0; i < block.size(); ++i) {
            x = x * 1664525u + 1013904223u;
            block[i] = char(x >> 24);
        }
        out.write(block);
    }
    out.close();
    f->store.reset(new LS::Test::FileStore(f->dir.filePath(QStringLiteral("store")), kTokenKey));
    f->server.reset(new LS::Test::LocalServiceThread);
    LS::Test::registerFileStoreRoutes(*f->server->service(), *f->store);
    if (!f->server->startAndWait())
        return false;
    QFile config(f->dir.filePath(QStringLiteral("upload.json")));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write(LS::Test::FileStore::uploadJson(f->server->baseUrl(), QStringLiteral("pd"), 2));
    config.close();
    set_upload_token_key(kTokenKey);
    const std::string dir = f->dir.path().toStdString();
    if (!init_upload_sdk(dir, dir, nullptr, "pd"))
        return false;
    register_progress(onProgress, nullptr);
    g_fixture = f;
    return true;
}

// A file name of its own per run, so that the store never knows the upload already.
QString freshLink()
{
    const QString link =
        g_fixture->dir.filePath(QStringLiteral("upload-%1.bin").arg(++g_fixture->serial));
    QFile::link(g_fixture->file, link);
    return link;
}

void forgetStored(const QString &link)
{
    QFile::remove(g_fixture->store->storedFile(QFileInfo(link).fileName()));
    g_fixture->server->service()->clearRequests();
}

std::string credentialHeader(std::string *token)
{
    unsigned char random[32];
    for (unsigned char &byte : random)
        byte = static_cast<unsigned char>(rand());
    unsigned char key[32];
    const QByteArray keyBytes = QByteArray::fromHex(kTokenKey);
    memcpy(key, keyBytes.constData(), 32);
    unsigned char mixed[32];
    mix_upload_token(random, key, mixed);
    const std::string hex = MD5::md5(mixed, 32);
    *token = "X-Token: " + Base64::encodeFromArray(hex.data(), hex.size());
    return "X-Key: " + Base64::encodeFromArray(reinterpret_cast<const char *>(random), 32);
}

// The same requests the library makes for the chunks, without its queue, database and checks;
// `hashing`: the MD5 of the bytes sent is taken chunk by chunk, as the library takes it.
bool plainCurlUpload(const QString &link, bool hashing)
{
    const std::string base = g_fixture->server->baseUrl().toStdString();
    CURL *easy = curl_easy_init();
    std::string body;
    std::string token;
    curl_slist *auth = curl_slist_append(nullptr, credentialHeader(&token).c_str());
    auth = curl_slist_append(auth, token.c_str());
    curl_easy_setopt(easy, CURLOPT_URL, (base + "ask_auth").c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, auth);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    const bool asked = curl_easy_perform(easy) == CURLE_OK;
    curl_slist_free_all(auth);
    const QJsonObject credential =
        QJsonDocument::fromJson(QJsonDocument::fromJson(QByteArray::fromStdString(body))
                                    .object()
                                    .value(QStringLiteral("msg"))
                                    .toString()
                                    .toUtf8())
            .object();
    if (!asked || credential.isEmpty()) {
        curl_easy_cleanup(easy);
        return false;
    }
    const std::string session =
        credential.value(QStringLiteral("session_id")).toString().toStdString();
    const std::string sessionToken =
        credential.value(QStringLiteral("token")).toString().toStdString();
    const std::string fileKey = QFileInfo(link).fileName().toStdString();

    FILE *file = fopen(link.toUtf8().constData(), "rb");
    std::vector<char> buffer(kChunk);
    bool ok = file != nullptr;
    long status = 0;
    MD5 sent;
    for (qint64 offset = 0; ok && offset < kFileSize; offset += kChunk) {
        const size_t length = size_t(std::min<qint64>(kChunk, kFileSize - offset));
        ok = fread(buffer.data(), 1, length, file) == length;
        if (hashing)
            sent.update(buffer.data(), length);
        char range[96];
        snprintf(range, sizeof range, "X-Content-Range: bytes %lld-%lld/%lld", offset,
                 offset + qint64(length) - 1, kFileSize);
        curl_slist *headers = nullptr;
        for (const std::string &line :
             {"Session-Id: " + session, "X-Token: " + sessionToken, std::string(range),
              "X-Key-Filekey: " + fileKey, std::string("Content-Type: application/octet-stream")})
            headers = curl_slist_append(headers, line.c_str());
        body.clear();
        curl_easy_setopt(easy, CURLOPT_URL, (base + "upload").c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, buffer.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(length));
        ok = ok && curl_easy_perform(easy) == CURLE_OK;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        ok = ok && (status == 201 || status == 200);
        curl_slist_free_all(headers);
    }
    if (file)
        fclose(file);
    curl_easy_cleanup(easy);
    if (hashing)
        benchmark::DoNotOptimize(sent.hexdigest());
    return ok && status == 200;
}

const std::string &sourceMd5()
{
    static const std::string md5 = MD5::md5file(g_fixture->file.toUtf8().constData());
    return md5;
}

// From the hand-over until the library reports the file stored. `drive`: handed over with the
// hash of the drive's pre-check, so the library hashes only what it sends.
double libraryUpload(benchmark::State &state, bool drive)
{
    const QString link = freshLink();
    const QByteArray path = link.toUtf8();
    std::map<std::string, std::string> headers{{"X-Key-Biz", "bench"}, {"X-Key-Uid", "1"}};
    g_done = false;
    const auto begin = Clock::now();
    const int result = drive ? upload_file_hashed(path.constData(), headers, sourceMd5().c_str())
                             : upload_file(path.constData(), headers);
    if (result != 0) {
        state.SkipWithError("the library refused the file");
        return 0;
    }
    // A waiting hand-over returns once the worker has hashed the file and queued it.
    const auto taken = Clock::now();
    while (!g_done)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto end = Clock::now();
    const double seconds = std::chrono::duration<double>(end - begin).count();
    keep(drive ? LibraryDrive : LibraryLog, seconds);
    if (!drive)
        keep(LibraryTransfer, std::chrono::duration<double>(end - taken).count());
    forgetStored(link);
    return seconds;
}

bool timedPlainUpload(bool hashing)
{
    const QString link = freshLink();
    const auto begin = Clock::now();
    if (!plainCurlUpload(link, hashing))
        return false;
    keep(hashing ? PlainCurlHashing : PlainCurl,
         std::chrono::duration<double>(Clock::now() - begin).count());
    forgetStored(link);
    return true;
}

// Each run uploads with all four, one after the other, so all see the same machine load; the
// order turns from run to run. The time kept is the upload as the drive calls it.
void BM_Upload(benchmark::State &state)
{
    sourceMd5();
    // The first upload of the process also pays for the store's first pages: not measured.
    const QString warmUp = freshLink();
    plainCurlUpload(warmUp, false);
    forgetStored(warmUp);
    int run = 0;
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            switch ((run + i) % 4) {
            case 0:
            case 1:
                if (!timedPlainUpload((run + i) % 4 == 1)) {
                    state.SkipWithError("plain upload failed");
                    return;
                }
                break;
            case 2:
                libraryUpload(state, false);
                break;
            default:
                state.SetIterationTime(libraryUpload(state, true));
                break;
            }
        }
        ++run;
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

// The caller's wait when it hands a 200 MB file over; the upload is cancelled at once.
void BM_HandOver(benchmark::State &state)
{
    const bool hashed = state.range(0) != 0;
    const std::string &md5 = sourceMd5();
    for (auto _ : state) {
        const QString link = freshLink();
        const QByteArray path = link.toUtf8();
        std::map<std::string, std::string> headers{{"X-Key-Biz", "bench"}, {"X-Key-Uid", "1"}};
        const auto begin = Clock::now();
        const int result = hashed ? upload_file_hashed(path.constData(), headers, md5.c_str())
                                  : upload_file(path.constData(), headers);
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        cancel_upload(path.constData());
        if (result != 0) {
            state.SkipWithError("the hand-over was refused");
            return;
        }
        state.SetIterationTime(seconds);
        g_handOverMs[hashed].push_back(seconds * 1000);
    }
}

void BM_Md5File(benchmark::State &state)
{
    const QByteArray path = g_fixture->file.toUtf8();
    for (auto _ : state) {
        const auto begin = Clock::now();
        benchmark::DoNotOptimize(MD5::md5file(path.constData()));
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(seconds);
        keep(Md5File, seconds);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_PlainReadAndHash(benchmark::State &state)
{
    const QByteArray path = g_fixture->file.toUtf8();
    std::vector<unsigned char> block(1 << 20);
    for (auto _ : state) {
        const auto begin = Clock::now();
        FILE *file = fopen(path.constData(), "rb");
        MD5 md5;
        size_t got;
        while ((got = fread(block.data(), 1, block.size(), file)) > 0)
            md5.update(block.data(), got);
        fclose(file);
        benchmark::DoNotOptimize(md5.hexdigest());
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(seconds);
        keep(PlainHash, seconds);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

} // namespace

BENCHMARK(BM_Upload)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandOver)
    ->ArgName("hashed")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadAndHash)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5File)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!setUp()) {
        fprintf(stderr, "could not set up the loopback store\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    destroy_upload_sdk();
    g_fixture->server->stopAndWait();
    // The ratio is taken run by run, ours against the baseline of the same run, so that the
    // load of the moment weighs on both.
    printf("\n%-30s %10s %10s %8s %13s  (goal >= 0.85 against hashing plain libcurl)\n",
           "median of runs (MiB/s)", "ours", "baseline", "ratio", "ratio range");
    const auto row = [](const char *what, Sample ours, Sample baseline) {
        const std::vector<double> &a = g_samples[ours];
        const std::vector<double> &b = g_samples[baseline];
        std::vector<double> ratios;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            ratios.push_back(a[i] / b[i]);
        if (ratios.empty())
            return;
        const auto range = std::minmax_element(ratios.begin(), ratios.end());
        printf("%-30s %10.1f %10.1f %8.2f %6.2f-%.2f\n", what, median(a), median(b), median(ratios),
               *range.first, *range.second);
    };
    row("upload 200 MB as the drive", LibraryDrive, PlainCurlHashing);
    row("  against plain, no hashing", LibraryDrive, PlainCurl);
    row("upload 200 MB as log uploader", LibraryLog, PlainCurlHashing);
    row("  after the request was taken", LibraryTransfer, PlainCurlHashing);
    row("plain hashing / plain", PlainCurlHashing, PlainCurl);
    row("md5file 200 MB", Md5File, PlainHash);
    printf("%-30s %10.2f %10.2f\n", "hand-over 200 MB, caller's ms", median(g_handOverMs[1]),
           median(g_handOverMs[0]));
    printf("  (ours: the caller's hash taken; baseline: the library hashes)\n");
    delete g_fixture;
    return 0;
}
