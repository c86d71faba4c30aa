#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zontra {
namespace Internal {

// A room's recording: a header line "ZONTRA-RECORDING 1 <start, seconds since the epoch>", then
// one line per thing that happened, "<ms since the start> <kind> <numbers…> [<hex data>]".
struct RecordedLine
{
    int64_t ms = 0;
    std::string kind;
    std::vector<uint32_t> numbers;
    std::string data;
    std::string text; // the whole line, when asked for
};

std::string recordingHeader(int64_t startSeconds);
// Reads a recording; false when the file is missing or not a recording. Lines of kinds this
// version does not know, and cut lines, are left out.
bool readRecording(const std::string &path,
                   int64_t &startSeconds,
                   std::vector<RecordedLine> &lines,
                   bool keepText = false);

} // namespace Internal
} // namespace Zontra
