#pragma once

#include <QString>

#include <string>

namespace LS {

// Text that another participant, a room record or a service reply put in front of this
// client. Whoever wrote it chose its size and its characters, so it is bounded by what this
// client itself ever sends (with room) before anything lays it out, and names are made fit
// for one line. Lengths are in UTF-16 units, as QString counts them.
namespace ForeignText {

// A nick name is at most 12 letters or 6 ideographs; names the service sets for teachers and
// staff run longer.
constexpr int kNameLength = 64;
// The text tool takes 250 UTF-8 bytes.
constexpr int kTextLength = 500;
// File and window names: a file name on disk has at most 255 bytes.
constexpr int kFileNameLength = 256;
// Options and answers of the answer card are letters.
constexpr int kLabelLength = 32;
// Addresses of the service's content network with their signatures.
constexpr int kAddressLength = 4096;
// Element ids and paths inside a courseware's page.
constexpr int kKeyLength = 1024;

// Up to `bound` units of the UTF-8 text, decoding no more of it than that takes. `*whole` says
// whether the text ended within the bound.
QString decodeBounded(const char *utf8, qsizetype size, int bound, bool *whole);

// `text` cut to `bound` units, its last one an ellipsis, never splitting a surrogate pair.
QString cut(const QString &text, int bound);

// Line breaks, tabs and other control characters as spaces, runs of white space as one, no
// direction controls of its own (embeddings, overrides, isolates): the text fits one line and
// cannot turn the text around it.
QString oneLine(const QString &text);

// A participant's name as every view shows it: on one line and at most kNameLength units, cut
// with an ellipsis. `*cutOff`, when given, says whether it was longer.
QString name(const char *utf8, qsizetype size, bool *cutOff = nullptr);
QString name(const std::string &utf8, bool *cutOff = nullptr);
QString name(const QString &text, bool *cutOff = nullptr);

// The name set apart for direction where a sentence holds it, so that the text after a
// right-to-left name keeps its own direction. Elide before, not after.
QString isolated(const QString &name);

} // namespace ForeignText
} // namespace LS
