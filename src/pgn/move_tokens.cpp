/*
 * Cuts move text into views by moving one position forward: next passes over separators, comments,
 * variations and escape lines until a byte can start a token, and tokenEnd then finds where it
 * stops. The skipping rests on free functions that turn one offset into a later one, and the
 * members only supply text_. These accept an offset at or past the end, so callers pass pos + 1
 * unchecked.
 */
#include "pgn/move_tokens.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace gambix {

namespace {

enum : std::uint8_t { separator = 1, bracket = 2 };

// Per byte: whether it separates tokens (and of which sort).
constexpr std::array<std::uint8_t, 256> characterClasses = [] {
    // Bytes not listed below stay 0, the class that belongs to tokens.
    std::array<std::uint8_t, 256> classes{};
    for (const char c : {' ', '\t', '\r', '\n'}) classes[static_cast<unsigned char>(c)] = separator;
    for (const char c : {'{', '}', '(', ')', ';'}) classes[static_cast<unsigned char>(c)] = bracket;
    return classes;
}();

// The cast keeps bytes above 127 from becoming negative indexes where char is signed.
std::uint8_t classOf(char c) { return characterClasses[static_cast<unsigned char>(c)]; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

namespace movetext {

std::size_t after(std::string_view text, char c, std::size_t from) {
    if (from >= text.size()) return text.size();
    const void* hit = std::memchr(text.data() + from, c, text.size() - from);
    if (hit == nullptr) return text.size();
    return static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) + 1;
}

std::size_t lineEnd(std::string_view text, std::size_t from) {
    if (from >= text.size()) return text.size();
    const void* hit = std::memchr(text.data() + from, '\n', text.size() - from);
    if (hit == nullptr) return text.size();
    return static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
}

std::size_t variationEnd(std::string_view text, std::size_t from) {
    // The opening parenthesis lies before from, so one level is already open. From 0 in "a (b) c)
    // d" the depth goes 2, 1, 0 and the result is 8.
    int depth = 1;
    std::size_t pos = from;
    while (pos < text.size()) {
        switch (text[pos]) {
            case '{':
                // Already past the brace, so continue avoids the increment below, which would lose
                // a byte.
                pos = after(text, '}', pos + 1);
                continue;
            case ';':
                pos = lineEnd(text, pos + 1);
                continue;
            case '(':
                ++depth;
                break;
            case ')':
                if (--depth == 0) return pos + 1;
                break;
            default:
                break;
        }
        ++pos;
    }
    return std::string_view::npos;
}

}  // namespace movetext

std::size_t MoveTextTokens::after(char c, std::size_t from) const {
    return movetext::after(text_, c, from);
}

std::size_t MoveTextTokens::lineEnd(std::size_t from) const {
    return movetext::lineEnd(text_, from);
}

// A variation that never closes runs to the end of the text.
std::size_t MoveTextTokens::afterVariation(std::size_t from) const {
    const std::size_t end = movetext::variationEnd(text_, from);
    return end == std::string_view::npos ? text_.size() : end;
}

// Where a token that begins at from ends.
std::size_t MoveTextTokens::tokenEnd(std::size_t from) const {
    std::size_t end = from;
    if (isDigit(text_[from])) {
        // A number followed by dots ends after them.
        while (end < text_.size() && isDigit(text_[end])) ++end;
        // Digits without a dot go on to the general scan, so "1-0" stays one token, while "12.e4"
        // stops at 3.
        if (end < text_.size() && text_[end] == '.') {
            while (end < text_.size() && text_[end] == '.') ++end;
            return end;
        }
    }
    while (end < text_.size() && classOf(text_[end]) == 0) ++end;
    return end;
}

bool MoveTextTokens::next(std::string_view& token) {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (classOf(c) == separator) {
            ++pos_;
            continue;
        }
        switch (c) {
            case '{':
                pos_ = after('}', pos_ + 1);
                continue;
            case ';':
                pos_ = lineEnd(pos_ + 1);
                continue;
            case '(':
                pos_ = afterVariation(pos_ + 1);
                continue;
            case '}':
            case ')':
                ++pos_;
                continue;
            case '%':
                // A preceding ";" comment or escape line leaves pos_ on its LF, so this look back
                // still recognises the next line's start.
                if (pos_ == 0 || text_[pos_ - 1] == '\n') {
                    pos_ = lineEnd(pos_ + 1);
                    continue;
                }
                break;
            default:
                break;
        }
        // The byte here has class 0, so the token holds at least one byte and pos_ moves forward.
        const std::size_t end = tokenEnd(pos_);
        token = text_.substr(pos_, end - pos_);
        pos_ = end;
        return true;
    }
    return false;
}

}  // namespace gambix
