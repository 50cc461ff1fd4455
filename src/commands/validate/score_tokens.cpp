#include "commands/validate/score_tokens.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "pgn/pgn.h"

namespace gambix {

namespace {

// A separator or bracket ends a token; glyph marks the characters of an
// annotation glyph written as text.
// moveStart marks the letters that always begin a move ('e' may begin an
// "e.p." standing alone).
enum : std::uint8_t { separator = 1, bracket = 2, glyph = 4, moveStart = 8 };
constexpr std::uint8_t endsToken = separator | bracket;

constexpr std::array<std::uint8_t, 256> characterClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (const char c : {' ', '\t', '\r', '\n'}) classes[static_cast<unsigned char>(c)] = separator;
    for (const char c : {'{', '}', '(', ')', ';'}) classes[static_cast<unsigned char>(c)] = bracket;
    for (const char c : {'!', '?', '+', '-', '=', '/', '~'})
        classes[static_cast<unsigned char>(c)] = glyph;
    for (char c = 'a'; c <= 'z'; ++c) classes[static_cast<unsigned char>(c)] = moveStart;
    for (char c = 'A'; c <= 'Z'; ++c) classes[static_cast<unsigned char>(c)] = moveStart;
    classes['e'] = 0;
    return classes;
}();

std::uint8_t classOf(char c) { return characterClasses[static_cast<unsigned char>(c)]; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Compared byte by byte: most tokens that begin with 'e' are moves of the
// same lengths, and a call of memcmp for each costs more than the test.
bool isEnPassantMark(std::string_view token) {
    if (token.size() == 2) return token[0] == 'e' && token[1] == 'p';
    return token.size() == 4 && token[0] == 'e' && token[1] == '.' && token[2] == 'p' &&
           token[3] == '.';
}

bool isResult(std::string_view token) {
    switch (token.size()) {
        case 3:
            return token[1] == '-' &&
                   ((token[0] == '1' && token[2] == '0') || (token[0] == '0' && token[2] == '1'));
        case 7:
            return token == "1/2-1/2";
        default:
            return false;
    }
}

// "!", "?!", "+-", "=", "+/-", "~" ...: an evaluation or move glyph written
// as text. "--" is the null move, which the rules judge.
bool isGlyph(std::string_view token) {
    if (token == "--") return false;
    for (const char c : token) {
        if ((classOf(c) & glyph) == 0) return false;
    }
    return true;
}

// "12.", "12...", "..." and "12" alone, which files write for "12." too.
// tokenEnd ends a number that dots follow right after them.
// Character by character: find_first_not_of calls memchr once for every
// character, and every other token is a move number.
bool isMoveNumber(std::string_view token) {
    bool dots = false;
    for (const char c : token) {
        if (c == '.') {
            dots = true;
        } else if (!isDigit(c)) {
            return false;
        }
    }
    return token.back() == '.' || !dots;
}

bool isNag(std::string_view token) {
    if (token.size() < 2) return false;
    for (const char c : token.substr(1)) {
        if (!isDigit(c)) return false;
    }
    return true;
}

// What a token is, told by its first byte where it can be: most tokens are
// moves that begin with a letter, and are known as such at once.
enum class Sort { move, moveNumber, nag, result, passed };

Sort sortOf(std::string_view token) {
    const char first = token[0];
    if ((classOf(first) & moveStart) != 0) return Sort::move;
    if (first == 'e') return isEnPassantMark(token) ? Sort::passed : Sort::move;
    if (isDigit(first) || first == '.') {
        if (isResult(token)) return Sort::result;
        return isMoveNumber(token) ? Sort::moveNumber : Sort::move;
    }
    if (first == '*') return token.size() == 1 ? Sort::result : Sort::move;
    if (first == '$') return isNag(token) ? Sort::nag : Sort::move;
    return isGlyph(token) ? Sort::passed : Sort::move;
}

}  // namespace

std::size_t ScoreTokens::after(char c, std::size_t from) const {
    return movetext::after(text_, c, from);
}

std::size_t ScoreTokens::lineEnd(std::size_t from) const { return movetext::lineEnd(text_, from); }

std::size_t ScoreTokens::afterVariation(std::size_t from) const {
    return movetext::variationEnd(text_, from);
}

// On pointers, with no bounds check beyond the text's end: every byte of a
// move text passes through here.
std::size_t ScoreTokens::tokenEnd(std::size_t from) const {
    const char* const begin = text_.data();
    const char* const stop = begin + text_.size();
    const char* p = begin + from;
    if (isDigit(*p)) {
        while (p < stop && isDigit(*p)) ++p;
        if (p < stop && *p == '.') {
            while (p < stop && *p == '.') ++p;
            return static_cast<std::size_t>(p - begin);
        }
    }
    while (p < stop && (classOf(*p) & endsToken) == 0) ++p;
    return static_cast<std::size_t>(p - begin);
}

std::size_t ScoreTokens::enPassantEnd(std::size_t end) const {
    // Most moves are followed by one blank and a token that is no "e.p.":
    // told by two bytes, without a walk over the blanks.
    const std::size_t size = text_.size();
    if (end >= size || (text_[end] != ' ' && text_[end] != '\t')) return end;
    if (end + 1 < size && text_[end + 1] != ' ' && text_[end + 1] != '\t' && text_[end + 1] != 'e')
        return end;
    std::size_t pos = end;
    while (pos < text_.size() && (text_[pos] == ' ' || text_[pos] == '\t')) ++pos;
    if (pos == end || pos + 1 >= text_.size() || text_[pos] != 'e') return end;
    if (text_[pos + 1] != '.' && text_[pos + 1] != 'p') return end;
    const std::size_t markEnd = tokenEnd(pos);
    return isEnPassantMark(text_.substr(pos, markEnd - pos)) ? markEnd : end;
}

long ScoreTokens::lineOf(const ScoreToken& token) const {
    const auto end = text_.begin() + static_cast<std::ptrdiff_t>(token.offset);
    return 1 + static_cast<long>(std::count(text_.begin(), end, '\n'));
}

bool ScoreTokens::next(ScoreToken& token) {
    if (done_) return false;
    const char* const begin = text_.data();
    const char* const stop = begin + text_.size();
    while (true) {
        const char* p = begin + pos_;
        while (p < stop && classOf(*p) == separator) ++p;
        pos_ = static_cast<std::size_t>(p - begin);
        if (p == stop) return false;
        const char c = *p;
        // The two tokens nearly every move text is made of, cut and told
        // at once: a move beginning with a letter, and a number with dots.
        if ((classOf(c) & moveStart) != 0) {
            const char* q = p + 1;
            while (q < stop && (classOf(*q) & endsToken) == 0) ++q;
            const std::size_t start = pos_;
            // As enPassantEnd's first look, here for the move that no
            // "e.p." follows: its end, or one blank and what is no "e.p.".
            if (q == stop || (*q != ' ' && *q != '\t') ||
                (q + 1 < stop && q[1] != ' ' && q[1] != '\t' && q[1] != 'e')) {
                pos_ = static_cast<std::size_t>(q - begin);
            } else {
                pos_ = enPassantEnd(static_cast<std::size_t>(q - begin));
            }
            token = {ScoreTokenKind::move, std::string_view(p, pos_ - start), start};
            return true;
        }
        if (isDigit(c)) {
            const char* q = p + 1;
            while (q < stop && isDigit(*q)) ++q;
            if (q < stop && *q == '.') {
                while (q < stop && *q == '.') ++q;
                const std::size_t start = pos_;
                pos_ = static_cast<std::size_t>(q - begin);
                token = {ScoreTokenKind::moveNumber, std::string_view(p, pos_ - start), start};
                return true;
            }
        }
        switch (c) {
            case '{':
                pos_ = after('}', pos_ + 1);
                continue;
            case ';':
                pos_ = lineEnd(pos_ + 1);
                continue;
            case '(': {
                const std::size_t end = afterVariation(pos_ + 1);
                if (end == std::string_view::npos) {
                    token = {ScoreTokenKind::unclosedVariation, text_.substr(pos_, 1), pos_};
                    done_ = true;
                    return true;
                }
                pos_ = end;
                continue;
            }
            case '}':
            case ')':
                ++pos_;
                continue;
            case '%':
                if (pos_ == 0 || text_[pos_ - 1] == '\n') {
                    pos_ = lineEnd(pos_ + 1);
                    continue;
                }
                break;
            default:
                break;
        }
        const std::size_t start = pos_;
        std::size_t end = tokenEnd(start);
        pos_ = end;
        ScoreTokenKind kind = ScoreTokenKind::move;
        switch (sortOf(std::string_view(text_.data() + start, end - start))) {
            case Sort::passed:
                continue;
            case Sort::moveNumber:
                kind = ScoreTokenKind::moveNumber;
                break;
            case Sort::nag:
                kind = ScoreTokenKind::nag;
                break;
            case Sort::result:
                kind = ScoreTokenKind::result;
                break;
            case Sort::move:
                end = enPassantEnd(end);
                pos_ = end;
                break;
        }
        token = {kind, std::string_view(text_.data() + start, end - start), start};
        return true;
    }
}

}  // namespace gambix
