#include <vector>

#include "app/console.h"
#include "commands/filter_routines.h"
#include "pgn/pgn.h"

namespace gambix {

namespace {
int printable(std::string_view text) { return static_cast<int>(untilNul(text).size()); }
}  // namespace

void printGameSummary(long number, std::string_view white, std::string_view black,
                      std::string_view event, std::string_view date, std::string_view eco) {
    printMessage("%.7ld> %.*s vs. %.*s, %.*s %.*s [ECO=%.*s]\n", number, printable(white),
                 white.data(), printable(black), black.data(), printable(event), event.data(),
                 printable(date), date.data(), printable(eco), eco.data());
}

void copyGameFromReader(const PGNGameReader& reader, BufferedOutputFile& output) {
    output.writeText(reader.headers.allLines());
    output.writeText(reader.moveText);
    output.writeText("\n");
}

}  // namespace gambix
