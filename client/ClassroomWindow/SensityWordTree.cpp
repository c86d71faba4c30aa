#include "SensityWordTree.h"

#include <QChar>

#include <queue>
#include <unordered_map>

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

bool SensityWordTree::IsSkipped(char32_t c)
{
    if (c > QChar::LastValidCodePoint)
        return false;
    const uint code = uint(c);
    if (QChar::isSpace(code))
        return true;
    // Controls, punctuation and symbols: for ASCII exactly the C library's control and
    // punctuation classes.
    switch (QChar::category(code)) {
    case QChar::Other_Control:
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

char32_t SensityWordTree::Fold(char32_t c)
{
    if (c > QChar::LastValidCodePoint)
        return c;
    return char32_t(QChar::toLower(uint(c)));
}

void SensityWordTree::AddSensityWord(const std::u32string &word)
{
    Node *node = m_root;
    for (char32_t c : word) {
        if (IsSkipped(c))
            continue;
        Node *&child = node->children[Fold(c)];
        if (!child)
            child = new Node;
        node = child;
    }
    if (node != m_root)
        node->wordEnd = true;
}

std::u32string SensityWordTree::ContainSensityWord(const std::u32string &text) const
{
    const size_t length = text.size();
    size_t start = 0;
    size_t i = 0;
    const Node *node = m_root;
    while (i < length) {
        const char32_t c = text[i];
        if (IsSkipped(c)) {
            ++i;
            continue;
        }
        const auto found = node->children.find(Fold(c));
        if (found != node->children.end() && found->second) {
            if (found->second->wordEnd)
                return text.substr(start, i - start + 1);
            node = found->second;
            ++i;
            continue;
        }
        ++start;
        i = start;
        node = m_root;
    }
    return std::u32string();
}

} // namespace Base
