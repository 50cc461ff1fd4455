// LIST: one summary line per game, in index order when a usable index
// exists, otherwise in file order.
#include "app/console.h"
#include "commands/commands.h"
#include "index/index.h"
#include "pgn/pgn.h"
#include "platform/platform.h"

namespace gambix {

namespace {

void printSummary(long number, const char* white, const char* black, const char* event, const char* date,
                  const char* eco) {
    printMessage("%.7ld> %s vs. %s, %s %s [ECO=%s]\n", number, white, black, event, date, eco);
}

}  // namespace

void listCommand(const std::string& workspace, const std::string& path) {
    if (!checkAccess(path, path)) return;
    const std::string shown = toUpper(path);
    if (isArchivePath(shown)) {
        walkArchive(workspace, path, listCommand);
        return;
    }
    auto index = openIndexFor(path);
    if (index->ready()) {
        // A record that cannot be read leaves the previous values, which
        // are then listed again.
        PGIEntry entry;
        for (std::int64_t k = 1; k <= index->entryCount(); ++k) {
            index->readNextEntry(entry);
            printSummary(static_cast<long>(k), entry.white.c_str(), entry.black.c_str(), entry.event.c_str(),
                         entry.date.c_str(), entry.eco.c_str());
        }
        return;
    }
    platform::TextReader in;
    if (!in.open(path)) {
        Console::instance().markFailure();
        return;
    }
    PGNGameReader reader;
    long n = 0;
    while (reader.readNextGame(in)) {
        const HeaderText& h = reader.headers;
        printSummary(++n, h.white.c_str(), h.black.c_str(), h.event.c_str(), h.date.c_str(), h.eco.c_str());
    }
}

}  // namespace gambix
