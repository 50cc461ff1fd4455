#include "pgn/game_reader.h"

#include <cstring>

namespace gambix {

namespace {

bool beginsWithBracket(const TextLine& line) { return !line.text.empty() && line.text[0] == '['; }

// Follows brace comments across the lines of a move text: a comment is open
// from a '{' until the next '}'.
bool braceOpenAfter(std::string_view text, bool open) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const void* hit = std::memchr(p, open ? '}' : '{', static_cast<std::size_t>(end - p));
        if (hit == nullptr) break;
        open = !open;
        p = static_cast<const char*>(hit) + 1;
    }
    return open;
}

// Called at an empty line of the move text (read so far: movesSoFar), which
// ends the game but for one case: annotators leave empty lines inside long
// comments, so while one is open, the empty lines and the line after them
// are move text unless that line begins with '[' (the next game, which an
// unclosed '{' must not swallow). True, with empty counting the empty lines
// and line holding the line after them, when the move text goes on.
// Otherwise a line read beyond the game is given back, and
// endedBeforeFailure tells whether the game was whole before a read
// failed. Kept out of line, so that the reading loop stays as small as it
// is without it.
[[gnu::noinline]] bool movesGoOnAfterEmptyLines(TextReader& stream, TextLine& line,
                                                std::string_view movesSoFar, std::size_t& empty,
                                                bool& endedBeforeFailure) {
    empty = 0;
    bool more = false;
    do {
        ++empty;
    } while ((more = stream.nextLine(line)) && line.text.empty());
    if (more && !beginsWithBracket(line) && braceOpenAfter(movesSoFar, false)) return true;
    if (more) stream.unread();
    endedBeforeFailure = !more && stream.failed() && !braceOpenAfter(movesSoFar, false);
    return false;
}

// Where the move lines of a game read in place lie in the reader's memory.
struct MovesInPlace {
    const char* begin = nullptr;  // the first move line
    const char* end = nullptr;    // after the line end of the last one
};

// Just after the line end of a line read from memory.
const char* afterLineEnd(const TextLine& line) {
    return line.text.data() + static_cast<std::size_t>(line.end - line.start);
}

// Reads one game into game's header lines and move text; start and end
// receive its byte range. With inPlace (a reader of memory only), the move
// text is not copied: its lines are found where they lie, and game's move
// text is left empty. Flattened: every line of a database passes through
// here, and with the line reader, the tag parsing and the string appends
// inlined into it STATS runs 18.6 % fewer instructions (callgrind, 100,000
// games) and 12 % faster; left to itself the compiler calls them out of
// line, 630,801 move-line appends among them.
template <bool inPlace>
[[gnu::flatten]] bool parseGame(TextReader& stream, Game& game, bool deriveTags,
                                std::int64_t& start, std::int64_t& end, MovesInPlace* moves) {
    HeaderText& headers = game.headers;
    std::string& moveText = game.moveText;
    TextLine line;
    do {
        if (!stream.nextLine(line)) return false;
    } while (!beginsWithBracket(line));

    moveText.clear();
    start = line.start;
    headers.clearLines();
    headers.addLine(line.text, true);
    TextLine last = line;

    bool haveLine = false;
    while (stream.nextLine(line)) {
        if (!beginsWithBracket(line)) {
            haveLine = true;
            break;
        }
        headers.addLine(line.text, true);
        last = line;
    }
    if (deriveTags) headers.parseTags();

    // The first move line: the line that ended the tags when it is not
    // empty, otherwise the first non-empty line after it, unless a new game
    // begins first.
    bool found = haveLine && !line.text.empty();
    if (!found && haveLine) {
        while (stream.nextLine(line)) {
            if (line.text.empty()) continue;
            if (beginsWithBracket(line)) {
                stream.unread();
                break;
            }
            found = true;
            break;
        }
    }

    if constexpr (!inPlace) moveText.push_back('\n');
    // Set when the game ended at an empty line before a read failed in the
    // lines after it.
    bool endedBeforeFailure = false;
    const char* const movesBegin = line.text.data();
    // The move text read so far: in place, from the first move line to the
    // end of the last line read.
    auto movesSoFar = [&]() -> std::string_view {
        if constexpr (inPlace) {
            return std::string_view(movesBegin,
                                    static_cast<std::size_t>(afterLineEnd(last) - movesBegin));
        } else {
            return moveText;
        }
    };
    if (found) {
        // Whether a brace comment is open matters only at a line beginning
        // with '[', or after empty lines that a line other than a header
        // line follows, both rare: it is worked out from the move text read
        // so far at that moment.
        std::size_t empty = 0;
        do {
            if constexpr (!inPlace) moveText.append(empty, '\n');
            do {
                if constexpr (!inPlace) {
                    moveText.append(line.text);
                    moveText.push_back('\n');
                }
                last = line;
                if (!stream.nextLine(line) || line.text.empty()) break;
                if (beginsWithBracket(line) && !braceOpenAfter(movesSoFar(), false)) {
                    stream.unread();
                    break;
                }
            } while (true);
            // The loop ends at the end of the input or at a header line with
            // line still holding a non-empty line, otherwise at an empty line;
            // a header line right after that ends the game without a look.
        } while (line.text.empty() && !stream.nextLineSurelyBeginsWith('[') &&
                 movesGoOnAfterEmptyLines(stream, line, movesSoFar(), empty, endedBeforeFailure));
        if constexpr (inPlace) *moves = {movesBegin, afterLineEnd(last)};
    } else if constexpr (inPlace) {
        *moves = {};
    }
    end = last.endsInCrLf ? last.end - 1 : last.end;
    // A game cut short by a failed read is not a game: its moves may go on
    // in the bytes that could not be read.
    return !stream.failed() || endedBeforeFailure;
}

}  // namespace

bool PGNGameReader::readNextGame(TextReader& stream, Game& game) {
    return parseGame<false>(stream, game, true, game.gameStart, game.gameEnd, nullptr);
}

bool PGNGameReader::readNextGameText(TextReader& stream, Game& game) {
    return parseGame<false>(stream, game, false, game.gameStart, game.gameEnd, nullptr);
}

bool PGNGameReader::readNextGameInPlace(TextReader& stream, Game& game, std::string_view& moves) {
    MovesInPlace found;
    if (!parseGame<true>(stream, game, false, game.gameStart, game.gameEnd, &found)) return false;
    moves = std::string_view(found.begin, static_cast<std::size_t>(found.end - found.begin));
    return true;
}

bool PGNGameReader::readGameRange(platform::InputFile& file, std::int64_t start, std::int64_t end,
                                  Game& game) {
    if (end <= start) return false;
    game.moveText.clear();
    const auto n = static_cast<std::size_t>(end - start);
    if (rangeBuffer_.size() < n) rangeBuffer_.resize(n);
    const platform::Result<std::size_t> got = file.readAt(rangeBuffer_.data(), n, start);
    if (!got || *got != n) return false;
    return readGameBytes(std::span<const char>(rangeBuffer_.data(), n), start, game);
}

bool PGNGameReader::readGameBytes(std::span<const char> bytes, std::int64_t start, Game& game) {
    if (bytes.empty()) return false;
    game.moveText.clear();
    TextReader range;
    range.openMemory(bytes, start);
    std::int64_t ignoredStart = 0;
    std::int64_t ignoredEnd = 0;
    if (!parseGame<false>(range, game, false, ignoredStart, ignoredEnd, nullptr)) {
        game.headers.clearLines();
        return false;
    }
    return true;
}

}  // namespace gambix
