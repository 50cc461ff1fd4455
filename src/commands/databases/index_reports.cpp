// What the commands that read or build an index show of it: the index
// layer hands back what it found and what failed, and these routines turn
// that into the messages, the reasons on standard error and the status.
#include <optional>

#include "commands/databases/databases.h"
#include "index/index.h"
#include "support/support.h"

namespace gambix {

void announceIndex(const PGNIndexReader& index) {
    if (!index.announced()) return;
    const char* shown = index.shownPath().c_str();
    printMessage("%s has %ld entries.\n", shown, static_cast<long>(index.entryCount()));
    if (index.damaged()) printMessage("%s is damaged; it will not be used.\n", shown);
    if (index.outOfDate()) printMessage("%s is out of date; it will not be used.\n", shown);
}

std::unique_ptr<PGNIndexReader> openAnnouncedIndexFor(const std::string& pgnPath) {
    std::unique_ptr<PGNIndexReader> index = openIndexFor(pgnPath);
    announceIndex(*index);
    return index;
}

void reportUnopenedIndex(const PGNIndexReader& index) {
    if (!index.announced() && index.failure()) reportFailure(index.path(), *index.failure());
}

void reportUnopenedIndexWriter(const PGNIndexWriter& writer) {
    if (writer.openFailure()) reportFailure(*writer.openFailure());
}

bool generateIndex(PGNIndexWriter& writer, const GameKeeping* keeping) {
    if (!writer.ready()) return false;
    const char* shown = writer.shownPath().c_str();
    // The sort prints nothing while it runs: on a terminal a progress line
    // shows how far it is.
    std::optional<ProgressLine> sortLine;
    const auto progress = [shown, &sortLine](IndexStep step, std::int64_t n) {
        switch (step) {
            case IndexStep::started:
                printMessage("Generating PGN index file: %s\n", shown);
                break;
            case IndexStep::parsing:
                printMessage("\r\t%ld entries parsed ", static_cast<long>(n));
                break;
            case IndexStep::parsed:
                printMessage("\r\t%ld entries parsed\n", static_cast<long>(n));
                break;
            case IndexStep::sortStarted:
                printMessage("Sorting index list  ");
                printMessage("(Using BinarySort algorithm)...\n");
                sortLine.emplace(Console::instance(), "Sorting the index", n);
                break;
            case IndexStep::placed:
                if (sortLine) sortLine->advance(n);
                break;
            case IndexStep::sorting:
                sortLine.reset();
                printMessage("\r\t%ld entries sorted ", static_cast<long>(n));
                break;
            case IndexStep::sorted:
                sortLine.reset();
                printMessage("\r\tIndex List has been sorted.\n");
                printMessage("Sorting took %ld seconds\n", static_cast<long>(n));
                break;
            case IndexStep::writing:
                printMessage("\r\tWriting entry %d...", static_cast<int>(n));
                break;
            case IndexStep::written:
                printMessage("\r\t%d entries written\n", static_cast<int>(n));
                break;
        }
    };
    const platform::Done built = writer.generate(progress, keeping);
    // The caller names the database that holds too many games.
    if (writer.tooLarge()) return false;
    if (!built && writer.memoryTooSmall()) {
        // Nothing was written: the previous index (or none) stays.
        reportBudgetTooSmall();
        return false;
    }
    if (!built && std::string_view(built.failure().operation) == "read") {
        // Nothing was written: the previous index (or none) stays.
        reportFailure(built.failure());
        printFailure("Error reading %s\n", toUpper(built.failure().path).c_str());
        return false;
    }
    if (!built) {
        reportFailure(built.failure());
        // A run file of the sort is named as itself.
        printFailure("Error writing %s\n",
                     writer.runFailed() ? toUpper(built.failure().path).c_str() : shown);
    }
    if (writer.entryCount() == 0) {
        printMessage("Did not find any game entries. Check that the PGN input file is valid.\n");
    } else if (built) {
        printMessage("Index has been successfully completed.\n");
    }
    return built.ok();
}

}  // namespace gambix
