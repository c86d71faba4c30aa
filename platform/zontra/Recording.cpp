/*
 * Makes the header line of a recording and parses a recording into entries, checking each line
 * against a table of kinds. A bad header fails the whole read, while a line that does not fit the
 * table is dropped and reading goes on. Code that uses the entries can therefore index the numbers
 * of a known kind without checking how many there are.
 */
#include "Recording.h"

#include "Room.h"

#include <fstream>
#include <sstream>

namespace Zontra {
namespace Internal {

namespace {

// Kinds with their count of numbers and whether hex data follows.
struct KindFormat
{
    const char *kind;
    int numbers;
    bool data;
};

// A new kind needs a row here, or its lines are dropped on reading. Replay and restore index the
// numbers by these counts, so "join" with 3 allows n[0] to n[2].
constexpr KindFormat kFormats[] = {
    {"join", 3, true}, {"leave", 1, false}, {"state", 2, false}, {"room", 2, false},
    {"kv", 1, true},   {"kvdel", 1, false}, {"graph", 1, true},  {"ctrl", 3, true},
    {"chat", 3, true}, {"ids", 2, false},
};

const KindFormat *formatOf(const std::string &kind)
{
    for (const KindFormat &format : kFormats) {
        if (kind == format.kind)
            return &format;
    }
    return nullptr;
}

} // namespace

std::string recordingHeader(int64_t startSeconds)
{
    return "ZONTRA-RECORDING 1 " + std::to_string(startSeconds) + '\n';
}

bool readRecording(const std::string &path,
                   int64_t &startSeconds,
                   std::vector<RecordedLine> &lines,
                   bool keepText)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line))
        return false;
    std::istringstream header(line);
    std::string magic;
    int version = 0;
    if (!(header >> magic >> version >> startSeconds) || magic != "ZONTRA-RECORDING" ||
        version != 1)
        return false;

    while (std::getline(in, line)) {
        std::istringstream fields(line);
        RecordedLine entry;
        if (!(fields >> entry.ms >> entry.kind))
            continue;
        const KindFormat *format = formatOf(entry.kind);
        if (!format)
            continue; // a kind of a later version
        bool complete = true;
        for (int i = 0; i < format->numbers && complete; ++i) {
            uint32_t number = 0;
            complete = static_cast<bool>(fields >> number);
            entry.numbers.push_back(number);
        }
        if (format->data) {
            std::string hex;
            // Data of zero bytes leaves no field to read; that gives empty data and does not count
            // as a cut line.
            fields >> hex;
            entry.data = fromHex(hex);
        }
        if (!complete)
            continue;
        if (keepText)
            entry.text = std::move(line);
        lines.push_back(std::move(entry));
    }
    return true;
}

} // namespace Internal
} // namespace Zontra
