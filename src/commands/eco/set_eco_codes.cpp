// SETECO and SETECOALL: every game of the input is replayed and compared
// with the ECO database; a game that an entry matches is written with that
// entry's ECO, Opening and Variation tags in place of its own, every other
// game as it was read.
#include <string>

#include "chess/chess.h"
#include "commands/databases/databases.h"
#include "commands/eco/eco.h"
#include "commands/eco/eco_classifier.h"
#include "commands/eco/eco_database.h"
#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

namespace {

// SETECO looks only at games without a code of their own.
bool isEligible(const HeaderText& tags, bool classifyAll) {
    return classifyAll || tags.eco.empty() || contains(tags.eco, "?");
}

// Replays the game far enough to record its first `needed` positions (or
// all it has, when it has fewer). Only those are ever compared, and most
// games run far beyond the longest ECO line, so the replay is given a
// beginning of the move text cut at a blank: its tokens are the first
// tokens of the whole, read left to right, so its positions are the first
// positions of the whole. A longer beginning, and in the end the whole
// text, is tried while the beginning records too few.
void replayOpening(Board& board, const Game& game, std::size_t needed) {
    const std::string_view moves = game.moveText;
    const Setup setup = setupOf(game.headers);
    std::size_t budget = needed * 5 + 8;
    while (budget < moves.size()) {
        const std::size_t cut = moves.find_first_of(" \t\n\r", budget);
        if (cut == std::string_view::npos) break;
        board.replay(moves.substr(0, cut), setup, nullptr);
        if (board.positions().size() >= needed) return;
        budget *= 2;
    }
    board.replay(moves, setup, nullptr);
}

void appendTagLine(std::string& lines, std::string_view name, std::string_view value) {
    lines.append("[").append(name).append(" \"").append(value).append("\"]\n");
}

// The game's header lines less its own ECO, Opening and Variation lines,
// then the entry's, into `lines` (its room kept from game to game).
void classifiedHeader(const HeaderText& game, const HeaderText& entry, std::string& lines) {
    lines.clear();
    for (int i = 0; i < game.lineCount(); ++i) {
        const std::string_view line = *game.lineAt(i);
        if (!isClassificationLine(line)) lines.append(line);
    }
    appendTagLine(lines, "ECO", entry.eco);
    if (!entry.opening.empty()) appendTagLine(lines, "Opening", entry.opening);
    if (!entry.variation.empty()) appendTagLine(lines, "Variation", entry.variation);
}

// Reads the ECO database with its messages: "Reading ECO database: ..."
// once it is open and "Using <n> ECO database entries." at the end; the
// reason and "Error opening ... for reading." when it cannot be opened, the
// reason and "Error reading ..." when it cannot be read to its end (its
// entries are those before). Nothing when it gives no entry.
std::optional<std::vector<FENEntry>> readEcoDatabase(const std::string& path) {
    TextReader file;
    if (const platform::Done opened = file.open(path); !opened) {
        reportFailure(path, opened.failure());
        printFailure("Error opening %s for reading.\n", path.c_str());
        return std::nullopt;
    }
    printMessage("Reading ECO database: %s...\n", path.c_str());
    EcoDatabaseLoad load = loadEcoDatabase(file, path);
    if (load.readFailure) {
        reportFailure(path, *load.readFailure);
        printFailure("Error reading %s\n", path.c_str());
    }
    if (load.games == 0) return std::nullopt;
    if (load.reopenFailure) {
        reportFailure(path, *load.reopenFailure);
        printFailure("Error opening %s for reading.\n", path.c_str());
        return std::nullopt;
    }
    printMessage("Using %d ECO database entries.\n", static_cast<int>(load.entries.size()));
    return std::move(load.entries);
}

}  // namespace

void setEcoCodes(const DatabasePath& input, BufferedOutputFile& output,
                 const DatabasePath& ecoDatabase, bool classifyAll) {
    if (!checkDatabaseAccess(input, PathName::named) || !checkAccess(ecoDatabase, PathName::named))
        return;
    const std::string& inputPath = input.named;
    TextReader in;
    if (!in.open(input.opened).ok()) {
        printFailure("Error opening %s for reading.\n", inputPath.c_str());
        return;
    }
    const std::optional<std::vector<FENEntry>> database = readEcoDatabase(ecoDatabase.opened);
    if (!database || database->empty()) {
        // An ECO database that gives no entry has printed what it could.
        Console::instance().markFailure();
        return;
    }
    const auto status = platform::fileStatus(input.opened);
    printMessage("Setting ECO codes in file %s (%ld bytes)...\n", inputPath.c_str(),
                 static_cast<long>(status ? status->size : 0));

    EcoClassifier classifier(*database);
    PGNGameReader reader;
    Game game;
    Board board;
    std::string header;
    long games = 0;
    long verified = 0;
    long modified = 0;
    while (reader.readNextGame(in, game)) {
        ++games;
        const HeaderText& tags = game.headers;
        int best = -1;
        // A game that is not compared needs no replay: nothing else reads
        // its positions.
        if (isEligible(tags, classifyAll)) {
            replayOpening(board, game, classifier.positionsCompared());
            best = classifier.bestEntry(board.positions());
        }
        if (best < 0) {
            writeGame(game, output);
        } else {
            const HeaderText& matched = (*database)[static_cast<std::size_t>(best)].header;
            const std::string& code = matched.eco;
            if (contains(tags.eco, code)) {
                ++verified;
            } else {
                ++modified;
            }
            classifiedHeader(tags, matched, header);
            writeGame(header, game.moveText, output);
            if (classifyAll) {
                printMessage("%.7ld> Setting ECO code for:\n   %s vs. %s, %s %s [ECO=%s => %s]\n",
                             games, tags.white.c_str(), tags.black.c_str(), tags.event.c_str(),
                             tags.date.c_str(), tags.eco.c_str(), code.c_str());
            } else {
                printMessage("%.7ld> Setting ECO code for:\n   %s vs. %s, %s %s [ECO=%s]\n", games,
                             tags.white.c_str(), tags.black.c_str(), tags.event.c_str(),
                             tags.date.c_str(), code.c_str());
            }
        }
    }
    printMessage("ECO classification complete\n");
    printMessage("\tGames verified:   %ld\n", verified);
    printMessage("\tGames modified:   %ld\n", modified);
    printMessage("\tTotal # of games: %ld\n", games);
    reportReadFailure(in, input, PathName::named);
}

}  // namespace gambix
