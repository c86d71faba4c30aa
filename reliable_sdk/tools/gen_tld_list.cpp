// Writes the built-in list of top-level domains as a C++ string literal: every
// top-level label of the ICANN section of a public-suffix list, lower case,
// internationalised labels in their "xn--" form, each framed by "|".
//
// Usage: gen_tld_list <public_suffix_list.dat> <output.inc>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

bool decodeUtf8(const std::string &text, std::vector<uint32_t> &out)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + extra >= text.size() + (extra ? 0 : 1))
            return false;
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc >> 6) != 2)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return true;
}

char digit(uint32_t d)
{
    return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26));
}

uint32_t adapt(uint32_t delta, uint32_t points, bool first)
{
    delta = first ? delta / 700 : delta / 2;
    delta += delta / points;
    uint32_t k = 0;
    while (delta > ((36 - 1) * 26) / 2) {
        delta /= 36 - 1;
        k += 36;
    }
    return k + (36 * delta) / (delta + 38);
}

// The punycode encoding of one label (RFC 3492), without the "xn--" prefix.
std::string punycode(const std::vector<uint32_t> &input)
{
    std::string out;
    for (uint32_t cp : input) {
        if (cp < 0x80)
            out.push_back(static_cast<char>(cp));
    }
    const uint32_t basic = static_cast<uint32_t>(out.size());
    uint32_t handled = basic;
    if (basic > 0)
        out.push_back('-');
    uint32_t n = 128, delta = 0, bias = 72;
    while (handled < input.size()) {
        uint32_t m = UINT32_MAX;
        for (uint32_t cp : input) {
            if (cp >= n && cp < m)
                m = cp;
        }
        delta += (m - n) * (handled + 1);
        n = m;
        for (uint32_t cp : input) {
            if (cp < n)
                ++delta;
            if (cp != n)
                continue;
            uint32_t q = delta;
            for (uint32_t k = 36;; k += 36) {
                const uint32_t t = k <= bias ? 1 : k >= bias + 26 ? 26 : k - bias;
                if (q < t)
                    break;
                out.push_back(digit(t + (q - t) % (36 - t)));
                q = (q - t) / (36 - t);
            }
            out.push_back(digit(q));
            bias = adapt(delta, handled + 1, handled == basic);
            delta = 0;
            ++handled;
        }
        ++delta;
        ++n;
    }
    return out;
}

std::string asciiLabel(const std::string &label)
{
    std::vector<uint32_t> points;
    if (!decodeUtf8(label, points))
        return std::string();
    const bool ascii =
        std::all_of(points.begin(), points.end(), [](uint32_t c) { return c < 0x80; });
    if (ascii) {
        std::string lower = label;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return lower;
    }
    return "xn--" + punycode(points);
}

std::string trim(const std::string &line)
{
    const size_t end = line.find_first_of(" \t\r");
    return line.substr(0, end);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: gen_tld_list <public_suffix_list.dat> <output.inc>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    // The usual generic ones lead so that the most common hosts match early.
    std::vector<std::string> labels = {"com", "net", "org", "edu", "gov", "int", "mil"};
    std::set<std::string> seen(labels.begin(), labels.end());
    bool inIcann = false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("===BEGIN ICANN DOMAINS===") != std::string::npos) {
            inIcann = true;
            continue;
        }
        if (line.find("===END ICANN DOMAINS===") != std::string::npos)
            break;
        if (!inIcann || line.empty() || line.compare(0, 2, "//") == 0)
            continue;
        std::string rule = trim(line);
        if (rule.empty())
            continue;
        if (rule[0] == '!')
            rule.erase(0, 1);
        const size_t dot = rule.rfind('.');
        const std::string label =
            asciiLabel(dot == std::string::npos ? rule : rule.substr(dot + 1));
        if (label.empty() || label == "*")
            continue;
        if (seen.insert(label).second)
            labels.push_back(label);
    }
    if (labels.size() < 100) {
        std::cerr << "no ICANN section found in " << argv[1] << "\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::trunc);
    out << "// Generated at build time; do not edit.\n";
    out << "static const char kTopLevelDomains[] =\n    \"|";
    size_t column = 6;
    for (const std::string &label : labels) {
        if (column + label.size() > 90) {
            out << "\"\n    \"";
            column = 5;
        }
        out << label << "|";
        column += label.size() + 1;
    }
    out << "\";\n";
    out << "static const unsigned kTopLevelDomainCount = " << labels.size() << ";\n";
    return out ? 0 : 1;
}
