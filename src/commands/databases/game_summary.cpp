// The game summary line that LIST, FILTER and the other commands print.
#include <charconv>
#include <iterator>
#include <string>

#include "commands/databases/databases.h"
#include "support/support.h"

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

}  // namespace gambix
