#pragma once

#include <string>

namespace Base {

// A character tree of forbidden words. Both the words and the text are compared
// case-folded and without punctuation, symbols, control characters and white space, so
// "A-B" in a text matches the word "ab" and a word written "A B" in the list matches too.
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
    // The lower-case form matching compares.
    static char32_t Fold(char32_t c);

private:
    struct Node;
    Node *m_root;
};

} // namespace Base
