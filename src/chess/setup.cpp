#include "chess/setup.h"

namespace gambix {

namespace {

char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the text holds the word (lower case), compared without case.
bool holdsWithoutCase(std::string_view text, std::string_view word) {
    if (word.size() > text.size()) return false;
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < word.size() && lowerCase(text[at + i]) == word[i]) ++i;
        if (i == word.size()) return true;
    }
    return false;
}

}  // namespace

bool namesChess960(std::string_view variant) {
    return holdsWithoutCase(variant, "960") || holdsWithoutCase(variant, "fischer");
}

}  // namespace gambix
