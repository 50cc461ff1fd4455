// playMoveText: the scan of a game's move text.
//
// The scan runs forward once over the text in cycles. A cycle skips blanks
// and then passes over a comment ("{...}", or ";...;"), a variation (with
// nested ones), or a numeric annotation glyph; otherwise it finds the next
// move. Moves are told apart only by where they stand: a token after a move
// number ("12." White, "12..." Black) or right after White's move (Black's
// reply). Everything else between moves (move numbers, results, a stray
// "}" or ")") is passed over by the search for the next move. Nothing here
// checks that a move is legal: every token goes to executeMove, and the
// first one that fails ends the replay.
//
// Line feeds count as blanks; carriage returns and tabs are ordinary
// characters. The scan reads the move text in place: std::string keeps a
// zero byte after its last character, which the look-ahead may read.
#include <array>
#include <cstdint>
#include <cstring>

#include "base/base.h"
#include "chess/game_parser.h"
#include "support/support.h"

namespace gambix {

namespace {

// Character classes of the scan, looked up per byte.
enum : std::uint8_t { blank = 1, moveSearchStop = 2 };

constexpr std::array<std::uint8_t, 256> characterClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    classes[' '] = blank;
    classes['\n'] = blank;
    for (int c = 0; c < 256; ++c) {
        if (isMoveStart(static_cast<char>(c)) || c == '.')
            classes[static_cast<std::size_t>(c)] |= moveSearchStop;
    }
    return classes;
}();

bool is(char c, std::uint8_t characterClass) {
    return (characterClasses[static_cast<unsigned char>(c)] & characterClass) != 0;
}

bool isBlank(char c) { return is(c, blank); }

// The position of the next c at or after pos, or end.
std::size_t findFrom(const char* text, std::size_t pos, std::size_t end, char c) {
    if (pos >= end) return end;
    const void* hit = std::memchr(text + pos, c, end - pos);
    return hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - text) : end;
}

std::size_t skipBlanks(const char* text, std::size_t pos, std::size_t end) {
    while (pos < end && isBlank(text[pos])) ++pos;
    return pos;
}

std::size_t findBlank(const char* text, std::size_t pos, std::size_t end) {
    while (pos < end && !isBlank(text[pos])) ++pos;
    return pos;
}

// A token as a zero-terminated copy of it would read: up to a zero byte.
// Such a token that begins with a zero byte is empty.
bool isEmptyToken(std::string_view token) { return token.empty() || token[0] == '\0'; }

}  // namespace

bool PGNGameParser::playMoveText(bool verbose) {
    if (verbose) printMessage("Parsing moves...\n");
    if (moveText.empty()) return false;
    ManColour side = ManColour::white;
    bool result = true;
    if (verbose) printMessage("Initializing board...\n");
    setUpInitialPosition();
    if (verbose) printMessage("Copying move buffer.\n");
    const char* text = moveText.c_str();
    const std::size_t end = moveText.size();
    if (verbose) printMessage("Moves:\n%s\n", text);

    auto tokenAt = [&](std::size_t from, std::size_t to) {
        return std::string_view(text + from, to - from);
    };
    // Plays one side's token; a failure is traced with the token up to its
    // first zero byte.
    auto play = [&](std::string_view token, ManColour colour) {
        if (executeMove(token, colour, verbose)) return true;
        if (verbose) {
            token = untilNul(token);
            printMessage(colour == ManColour::white ? "WHITE Move execution failed [%.*s]\n"
                                                    : "BLACK Move execution failed [%.*s]\n",
                         static_cast<int>(token.size()), token.data());
        }
        return false;
    };

    std::size_t pos = 0;
    while (pos + 1 < end) {
        pos = skipBlanks(text, pos, end);
        const char c = text[pos];
        if (c == '{') {
            pos = findFrom(text, pos, end, '}');
            continue;
        }
        if (c == ';') {
            pos = findFrom(text, pos + 1, end, ';');
            if (pos < end) ++pos;
            continue;
        }
        if (c == '(') {
            int depth = 0;
            for (++pos; pos < end; ++pos) {
                if (text[pos] == '(') {
                    ++depth;
                } else if (text[pos] == ')') {
                    if (depth == 0) break;
                    --depth;
                }
            }
            ++pos;  // past the closing ")", or past the end
            continue;
        }
        if (c == '$') {
            pos = findBlank(text, pos, end);
            continue;
        }

        // The move search: a move starts at a file or piece letter, or
        // after a move number's ".".
        while (pos < end && !is(text[pos], moveSearchStop)) ++pos;
        if (pos >= end) break;
        if (text[pos] == '.') {
            if (++pos >= end) break;
            if (text[pos] == '.') {
                side = ManColour::black;
                while (pos < end && text[pos] == '.') ++pos;
            }
        }
        if (pos < end && isBlank(text[pos])) ++pos;
        if (pos >= end) break;
        const std::size_t tokenEnd = findBlank(text, pos, end);
        // A token that no blank follows is not played.
        if (tokenEnd >= end) break;
        if (tokenEnd == pos) continue;
        std::string_view token = tokenAt(pos, tokenEnd);
        pos = tokenEnd;

        if (side == ManColour::white) {
            if (!play(token, ManColour::white)) {
                result = false;
                break;
            }
            side = ManColour::black;
            token = {};
        }
        // Black's reply follows in the same cycle, after White's move or
        // after a Black move number whose token reads as empty (it begins
        // with a zero byte), unless a comment, a variation or a move number
        // comes first; one glyph is skipped.
        if (side == ManColour::black && isEmptyToken(token)) {
            pos = skipBlanks(text, pos, end);
            if (pos < end && text[pos] == '$') {
                pos = findBlank(text, pos, end);
                if (pos < end) ++pos;
            }
            if (pos < end && text[pos] != ';' && text[pos] != '{' && text[pos] != '(' &&
                text[pos + 1] != '.') {
                std::size_t scan = pos;
                while (scan < end && !isBlank(text[scan]) && text[scan] != '.') ++scan;
                if (text[scan] != '.') token = tokenAt(pos, scan);
                pos = scan;
            }
        }
        if (!isEmptyToken(token)) {
            if (!play(token, ManColour::black)) {
                result = false;
                break;
            }
            side = ManColour::white;
        }
    }
    return result;
}

}  // namespace gambix
