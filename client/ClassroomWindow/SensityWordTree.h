#pragma once

#include <string>

namespace Base {

// A character tree of forbidden words. Both the words and the text are compared in
// lower case, with compatibility forms decomposed (fullwidth letters read as plain ones),
// and without punctuation, symbols, control and format characters, nonspacing marks,
// characters meant to show nothing (such as the Hangul fillers) and white space, so "A-B" in a text
// matches the word "ab" and a word written "A B" in the list matches too.
class SensityWordTree
{
public:
    SensityWordTree();
    ~SensityWordTree();
    SensityWordTree(const SensityWordTree &) = delete;
    SensityWordTree &operator=(const SensityWordTree &) = delete;

    // Ignored when nothing of the word is left after folding.
    void AddSensityWord(const std::u32string &word);
    // The piece of `text` from where the first forbidden word starts to where it ends,
    // skipped characters inside included; empty when there is none. The shortest word
    // from the leftmost start wins.
    std::u32string ContainSensityWord(const std::u32string &text) const;

    // True for the characters that matching skips.
    static bool IsSkipped(char32_t c);
    // What matching compares a character as; empty for a character it skips.
    static std::u32string Fold(char32_t c);

private:
    struct Node;
    // Walks the folded form of one character down from `node`: the node reached, or the
    // first word end on the way; null when the tree has no such path.
    static const Node *Follow(const Node *node, const std::u32string &folded, bool &wordEnd);

    Node *m_root;
};

} // namespace Base
