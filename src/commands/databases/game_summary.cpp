// The game summary line that LIST, FILTER and the other commands print.
#include <charconv>
#include <iterator>
#include <string>

#include "commands/databases/databases.h"
#include "support/support.h"

namespace gambix {

void appendGameNumber(std::string& text, long number) {
    // Built by hand rather than by printf: an indexed search prints one of
    // these for every few microseconds of other work. The number is
    // printed as "%.7ld" does: at least seven digits, a sign before them.
    char digits[24];
    const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), number);
    (void)error;  // 24 characters hold every long
    std::string_view shown(digits, static_cast<std::size_t>(end - digits));
    if (shown.front() == '-') {
        text += '-';
        shown.remove_prefix(1);
    }
    if (shown.size() < 7) text.append(7 - shown.size(), '0');
    text += shown;
}

void appendGameSummaryTail(std::string& text, std::string_view white, std::string_view black,
                           std::string_view event, std::string_view date, std::string_view eco) {
    text += "> ";
    text += untilNul(white);
    text += " vs. ";
    text += untilNul(black);
    text += ", ";
    text += untilNul(event);
    text += ' ';
    text += untilNul(date);
    text += " [ECO=";
    text += untilNul(eco);
    text += "]\n";
}

void printGameSummary(long number, std::string_view white, std::string_view black,
                      std::string_view event, std::string_view date, std::string_view eco) {
    std::string line;
    line.reserve(64 + white.size() + black.size() + event.size() + date.size() + eco.size());
    appendGameNumber(line, number);
    appendGameSummaryTail(line, white, black, event, date, eco);
    Console::instance().putText(line);
}

}  // namespace gambix
