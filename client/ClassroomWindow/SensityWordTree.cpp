#include "SensityWordTree.h"

#include <QChar>
#include <QString>
#include <QVector>

#include <queue>
#include <unordered_map>
#include <vector>

namespace Base {

struct SensityWordTree::Node
{
    bool wordEnd = false;
    std::unordered_map<char32_t, Node *> children;

    Node() { children.max_load_factor(1.0f); }
};

SensityWordTree::SensityWordTree() : m_root(new Node) {}

SensityWordTree::~SensityWordTree()
{
    // Breadth-first, so a long word cannot exhaust the stack.
    std::queue<Node *> pending;
    pending.push(m_root);
    while (!pending.empty()) {
        Node *node = pending.front();
        pending.pop();
        for (const auto &child : node->children) {
            if (child.second)
                pending.push(child.second);
        }
        delete node;
    }
}

namespace {

// Characters that no font is meant to draw (fillers, selectors, tags and the blocks kept
// for more of them). Some of them, such as the Hangul fillers, count as letters, so their
// category alone would let them through inside a word.
bool IsDefaultIgnorable(uint code)
{
    static const struct
    {
        uint first;
        uint last;
    } ranges[] = {
        {0x00AD, 0x00AD},   {0x034F, 0x034F}, {0x061C, 0x061C},   {0x115F, 0x1160},
        {0x17B4, 0x17B5},   {0x180B, 0x180F}, {0x200B, 0x200F},   {0x202A, 0x202E},
        {0x2060, 0x206F},   {0x3164, 0x3164}, {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
        {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
        {0xE0000, 0xE0FFF},
    };
    for (const auto &range : ranges) {
        if (code >= range.first && code <= range.last)
            return true;
    }
    return false;
}

} // namespace

bool SensityWordTree::IsSkipped(char32_t c)
{
    if (c > QChar::LastValidCodePoint)
        return false;
    const uint code = uint(c);
    if (QChar::isSpace(code) || IsDefaultIgnorable(code))
        return true;
    // Controls, punctuation and symbols: for ASCII exactly the C library's control and
    // punctuation classes.
    // Format characters (zero-width spaces and joiners, the soft hyphen) and nonspacing
    // marks show nothing of their own: they would break a word without changing how it
    // reads.
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Mark_NonSpacing:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return true;
    default:
        return false;
    }
}

std::u32string SensityWordTree::Fold(char32_t c)
{
    if (c > QChar::LastValidCodePoint)
        return std::u32string(1, c);
    const uint code = uint(c);
    // Below U+00A0 nothing decomposes. Character by character, never composed: a mark
    // stays apart from its letter and is skipped.
    QVector<uint> parts{code};
    if (code >= 0xA0 && !QChar::isSurrogate(code))
        parts = QString::fromUcs4(&code, 1).normalized(QString::NormalizationForm_KD).toUcs4();
    std::u32string folded;
    for (uint part : qAsConst(parts)) {
        if (!IsSkipped(char32_t(part)))
            folded += char32_t(QChar::toLower(part));
    }
    return folded;
}

void SensityWordTree::AddSensityWord(const std::u32string &word)
{
    Node *node = m_root;
    for (char32_t c : word) {
        for (char32_t folded : Fold(c)) {
            Node *&child = node->children[folded];
            if (!child)
                child = new Node;
            node = child;
        }
    }
    if (node != m_root)
        node->wordEnd = true;
}

const SensityWordTree::Node *
SensityWordTree::Follow(const Node *node, const std::u32string &folded, bool &wordEnd)
{
    wordEnd = false;
    for (char32_t c : folded) {
        const auto found = node->children.find(c);
        if (found == node->children.end() || !found->second)
            return nullptr;
        node = found->second;
        if (node->wordEnd) {
            wordEnd = true;
            return node;
        }
    }
    return node;
}

std::u32string SensityWordTree::ContainSensityWord(const std::u32string &text) const
{
    const size_t length = text.size();
    // Each character folded once: a restart looks at the same characters again.
    std::vector<std::u32string> folded;
    folded.reserve(length);
    for (char32_t c : text)
        folded.push_back(Fold(c));
    // A start on a skipped character walks the same way as one on the next character
    // compared, so after a failed walk the next start to try is past that character;
    // the piece returned still begins right after the failed start.
    size_t start = 0;
    size_t first = 0;
    size_t i = 0;
    const Node *node = m_root;
    while (i < length) {
        if (folded[i].empty()) {
            ++i;
            continue;
        }
        if (node == m_root)
            first = i;
        bool wordEnd = false;
        if (const Node *next = Follow(node, folded[i], wordEnd)) {
            if (wordEnd)
                return text.substr(start, i - start + 1);
            node = next;
            ++i;
            continue;
        }
        start = first + 1;
        i = start;
        node = m_root;
    }
    return std::u32string();
}

} // namespace Base
