// REDUCE and REDUCEQUICK: a copy of a database without duplicate games, in
// index order. Which games go and in what order they are reported is
// decided by planReduce; this routine finds or builds the index, reads the
// games' bare moves, and plays the plan out on the console and the output.
#include "app/console.h"
#include "commands/commands.h"
#include "commands/reduce_plan.h"
#include "index/index.h"
#include "pgn/pgn.h"
#include "platform/platform.h"

namespace gambix {

namespace {

void printDuplicate(const char* kind, std::int32_t of, std::int32_t slot, const PGIEntry& c) {
    printMessage("\rLeaving out [%s] duplicate of #%.7ld:\n   %.7ld> %s vs. %s, %s %s [ECO=%s]\n", kind,
                 static_cast<long>(of) + 1, static_cast<long>(slot) + 1, c.white.c_str(), c.black.c_str(),
                 c.event.c_str(), c.date.c_str(), c.eco.c_str());
}

// Finds a usable index or builds one; the path of the PGI file to open,
// or nothing when building was impossible.
std::optional<std::string> findOrBuildIndex(const std::string& inPath, std::string& shownIn) {
    auto existing = openIndexFor(inPath);
    if (existing->ready()) {
        printMessage("Using existing Index (PGI) file %s\n", existing->pgiPath().c_str());
        return existing->pgiFilePath();
    }
    // An index that is there but out of date has been reported already.
    const bool stale = existing->entryCount() > 0;
    existing.reset();
    if (!stale) printMessage("An Index (PGI) file could not be found for %s\n", shownIn.c_str());
    printMessage("Creating PGI file...\n");
    PGNIndexFile build(inPath);
    shownIn = toUpper(inPath);
    if (build.tooLarge()) {
        printFailure("%s is too large to be indexed.\n", shownIn.c_str());
        return std::nullopt;
    }
    if (!build.ready()) return std::nullopt;
    build.generate();
    return build.pgiFilePath();
}

}  // namespace

void reduceCommand(const std::string& workspace, const std::string& inPath, const std::string& outPath) {
    reduceCommand(workspace, inPath, inPath, outPath);
}

void reduceCommand(const std::string&, const std::string& inPath, const std::string& shownInPath,
                   const std::string& outPath) {
    std::string shownIn = shownInPath;
    if (!checkAccess(inPath, shownIn)) return;
    BufferedOutputFile output(outPath);
    if (!output.isOpen()) {
        printFailure("Error creating file %s.\n", outPath.c_str());
        return;
    }
    const std::optional<std::string> pgiFile = findOrBuildIndex(inPath, shownIn);
    if (!pgiFile) {
        Console::instance().markFailure();
        output.close();
        return;
    }
    PGNIndexFile index(*pgiFile);
    if (!index.ready()) {
        Console::instance().markFailure();
        output.close();
        return;
    }
    platform::InputFile pgn;
    if (!pgn.open(inPath)) {
        printFailure("Error opening %s for reading.\n", shownIn.c_str());
        output.close();
        return;
    }
    const auto status = platform::fileStatus(inPath);
    printMessage("Reducing [FULL] file %s (%ld bytes)...\n", shownIn.c_str(),
                 static_cast<long>(status ? status->size : 0));
    index.loadAllEntries();
    const std::vector<PGIEntry>& entries = index.entryList();
    printMessage("\nRead %ld index entries.\n", static_cast<long>(entries.size()));
    if (entries.empty()) {
        output.close();
        return;
    }

    std::vector<ReduceEvent> plan;
    {
        BareMoveTable moves;
        PGNGameReader reader;
        std::string bare;
        for (const PGIEntry& e : entries) {
            if (reader.readGameRange(pgn, e.gameStart, e.gameEnd)) {
                normalizeMovesInto(reader.moveText, bare);
                moves.add(bare);
            } else {
                moves.addUnreadable();
            }
        }
        plan = planReduce(entries, moves);
    }

    long duplicates = 0;
    PGNGameReader game;
    for (const ReduceEvent& event : plan) {
        const PGIEntry& e = entries[static_cast<std::size_t>(event.slot)];
        switch (event.kind) {
            case ReduceEventKind::processing:
                game.readGameRange(pgn, e.gameStart, e.gameEnd);
                printMessage("\rProcessing game %ld", static_cast<long>(event.slot) + 1);
                break;
            case ReduceEventKind::headerDuplicate:
                ++duplicates;
                printDuplicate("header", event.of, event.slot, e);
                break;
            case ReduceEventKind::moveDuplicate:
                ++duplicates;
                printDuplicate("move", event.of, event.slot, e);
                break;
            case ReduceEventKind::write:
                output.writeText(game.headers.allLines());
                output.write(game.moveText);
                output.writeText("\n");
                break;
            case ReduceEventKind::referenceReadError:
                printFailure("Error reading PGN entry #%ld from database.\n", static_cast<long>(event.slot) + 1);
                break;
            case ReduceEventKind::candidateReadError:
                printFailure("\rError reading PGN entry #%ld from database.\n", static_cast<long>(event.slot) + 1);
                break;
        }
    }

    printMessage("\n");
    index.freeEntryList();
    printMessage("Found %ld duplicates in %s.\n", duplicates, shownIn.c_str());
    pgn.close();
    output.close();
}

}  // namespace gambix
