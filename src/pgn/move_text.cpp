#include "pgn/move_text.h"

namespace gambix {

void normalizeMovesInto(std::string_view text, std::string& bare) {
    bare.clear();
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        char c = text[i];
        if (c == '.' && i + 2 < n && text[i + 1] == '.' && text[i + 2] == '.') {
            i += 3;
            continue;
        }
        if (i + 1 < n && ((c == '1' && (text[i + 1] == '-' || text[i + 1] == '/')) ||
                          (c == '0' && text[i + 1] == '-'))) {
            break;
        }
        switch (c) {
            case '\n':
            case ' ':
            case '!':
            case '?':
            case '+':
            case '#':
                ++i;
                break;
            case '$':
            case '*': {
                std::size_t blank = text.find(' ', i);
                i = blank == std::string_view::npos ? n : blank;
                break;
            }
            case '{': {
                std::size_t close = text.find('}', i);
                i = close == std::string_view::npos ? n : close + 1;
                break;
            }
            case '(': {
                std::size_t close = text.find(')', i);
                i = close == std::string_view::npos ? n : close + 1;
                break;
            }
            default:
                bare.push_back(c);
                ++i;
                break;
        }
    }
}

std::string normalizeMoves(std::string_view text) {
    std::string bare;
    normalizeMovesInto(text, bare);
    return bare;
}

int compareBareMoves(std::string_view these, std::string_view other) {
    for (std::size_t i = 0; i < other.size(); ++i) {
        int theirs = static_cast<unsigned char>(other[i]);
        int ours = i < these.size() ? static_cast<unsigned char>(these[i]) : 0;
        if (theirs != ours) return theirs - ours;
        if (i >= these.size()) return 1;
    }
    return 0;
}

}  // namespace gambix
