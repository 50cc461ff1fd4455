#include <charconv>
#include <iterator>
#include <string>
#include <vector>

#include "app/console.h"
#include "commands/filter_routines.h"
#include "index/index.h"
#include "pgn/pgn.h"

namespace gambix {

void printGameSummary(long number, std::string_view white, std::string_view black,
                      std::string_view event, std::string_view date, std::string_view eco) {
    // Built by hand rather than by printf: an indexed search prints one of
    // these for every few microseconds of other work. The number is
    // printed as "%.7ld" does: at least seven digits, a sign before them.
    char digits[24];
    const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), number);
    (void)error;  // 24 characters hold every long
    std::string_view text(digits, static_cast<std::size_t>(end - digits));
    std::string line;
    line.reserve(64 + white.size() + black.size() + event.size() + date.size() + eco.size());
    if (text.front() == '-') {
        line += '-';
        text.remove_prefix(1);
    }
    if (text.size() < 7) line.append(7 - text.size(), '0');
    line += text;
    line += "> ";
    line += untilNul(white);
    line += " vs. ";
    line += untilNul(black);
    line += ", ";
    line += untilNul(event);
    line += ' ';
    line += untilNul(date);
    line += " [ECO=";
    line += untilNul(eco);
    line += "]\n";
    Console::instance().putText(line);
}

void copyGameFromReader(const PGNGameReader& reader, BufferedOutputFile& output) {
    output.writeText(reader.headers.allLines());
    output.writeText(reader.moveText);
    output.writeText("\n");
}

bool copyGameFromIndex(const PGIEntry& entry, FilterDatabase& database, BufferedOutputFile& output) {
    const std::int64_t start = entry.gameStart;
    const std::int64_t n = static_cast<std::int64_t>(entry.gameEnd) - start;
    // A range that cannot lie inside the file is passed over before any
    // buffer is sized for it: a damaged or stale record may name anything.
    if (n <= 0 || start < 0 || start + n > database.size) return false;
    database.gameBytes.resize(static_cast<std::size_t>(n));
    const std::ptrdiff_t got = database.binary.readAt(database.gameBytes.data(), database.gameBytes.size(), start);
    if (got != static_cast<std::ptrdiff_t>(n)) return false;
    output.write(std::string_view(database.gameBytes.data(), database.gameBytes.size()));
    output.writeText("\n");
    return true;
}

}  // namespace gambix
