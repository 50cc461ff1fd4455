// SETECO and SETECOALL: every game of the input is replayed and compared
// with the ECO database; a game that an entry matches is written with that
// entry's ECO, Opening and Variation tags in place of its own, every other
// game as it was read.
//
// The input is read in chunks on every thread: a chunk's games are
// replayed, classified and made into output bytes by one thread, against
// the entries and the classifier that every thread shares unchanged; the
// chunks are then taken in the input's order, where the messages get
// their game numbers and the bytes are written.
#include <span>
#include <string>
#include <vector>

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

// What a chunk's games put out: their bytes as written, and a message for
// each classified game less its number (the "%.7ld" that opens it).
struct ChunkClassification {
    struct Classified {
        long game;               // its place among the chunk's games, from 1
        std::size_t messageEnd;  // where its message ends in `messages`
    };
    long games = 0;
    long verified = 0;
    long modified = 0;
    std::string bytes;
    std::string messages;
    std::vector<Classified> classified;
    // Kept from chunk to chunk by the slot.
    Game game;
    Board board;
    EcoClassifier::Scratch scratch;
    std::string header;
};

void encodeChunkResult(PartEncoder& out, const ChunkClassification& found) {
    out.number(found.games).number(found.verified).number(found.modified);
    out.text(found.bytes).text(found.messages);
    out.number(static_cast<std::int64_t>(found.classified.size()));
    for (const ChunkClassification::Classified& c : found.classified)
        out.number(c.game).number(static_cast<std::int64_t>(c.messageEnd));
}

void decodeChunkResult(PartDecoder& in, ChunkClassification& found) {
    found.games = static_cast<long>(in.number());
    found.verified = static_cast<long>(in.number());
    found.modified = static_cast<long>(in.number());
    found.bytes = in.text();
    found.messages = in.text();
    found.classified.clear();
    const std::int64_t classified = in.number();
    for (std::int64_t n = 0; n < classified && !in.broken(); ++n) {
        const long game = static_cast<long>(in.number());
        const auto messageEnd = static_cast<std::size_t>(in.number());
        if (messageEnd > found.messages.size()) {
            in.number();
            break;
        }
        found.classified.push_back({game, messageEnd});
    }
}

// What every thread reads and none changes.
struct Classification {
    std::span<const FENEntry> entries;
    const EcoClassifier& classifier;
    bool classifyAll;
};

// A text as printf's "%s" prints it: up to its first NUL.
void appendShown(std::string& text, const std::string& value) { text += untilNul(value); }

void classifyChunk(const GameChunk& chunk, const Classification& how, ChunkClassification& out) {
    out.games = 0;
    out.verified = 0;
    out.modified = 0;
    out.bytes.clear();
    out.messages.clear();
    out.classified.clear();
    TextReader in;
    chunk.openIn(in);
    PGNGameReader reader;
    Game& game = out.game;
    while (reader.readNextGame(in, game)) {
        ++out.games;
        const HeaderText& tags = game.headers;
        int best = -1;
        // A game that is not compared needs no replay: nothing else reads
        // its positions.
        if (isEligible(tags, how.classifyAll)) {
            replayOpening(out.board, game, how.classifier.positionsCompared());
            best = how.classifier.bestEntry(out.board.positions(), out.scratch);
        }
        if (best < 0) {
            appendGameText(tags.allLines(), game.moveText, out.bytes);
            continue;
        }
        const HeaderText& matched = how.entries[static_cast<std::size_t>(best)].header;
        const std::string& code = matched.eco;
        if (contains(tags.eco, code)) {
            ++out.verified;
        } else {
            ++out.modified;
        }
        classifiedHeader(tags, matched, out.header);
        appendGameText(out.header, game.moveText, out.bytes);
        std::string& text = out.messages;
        text += "> Setting ECO code for:\n   ";
        appendShown(text, tags.white);
        text += " vs. ";
        appendShown(text, tags.black);
        text += ", ";
        appendShown(text, tags.event);
        text += ' ';
        appendShown(text, tags.date);
        text += " [ECO=";
        if (how.classifyAll) {
            appendShown(text, tags.eco);
            text += " => ";
        }
        appendShown(text, code);
        text += "]\n";
        out.classified.push_back({out.games, text.size()});
    }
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
    GameChunkReader chunks;
    if (!chunks.open(input.opened).ok()) {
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

    const EcoClassifier classifier(*database);
    const Classification how{*database, classifier, classifyAll};
    long games = 0;
    long verified = 0;
    long modified = 0;
    std::string lines;
    forEachTaskChunk<ChunkClassification>(
        chunks,
        [&how](const GameChunk& chunk, ChunkClassification& out) {
            classifyChunk(chunk, how, out);
        },
        [&](const GameChunk&, const ChunkClassification& out) {
            lines.clear();
            std::size_t from = 0;
            for (const ChunkClassification::Classified& c : out.classified) {
                appendGameNumber(lines, games + c.game);
                lines.append(out.messages, from, c.messageEnd - from);
                from = c.messageEnd;
            }
            games += out.games;
            verified += out.verified;
            modified += out.modified;
            if (!lines.empty()) Console::instance().putText(lines);
            output.writeText(out.bytes);
            return true;
        });
    printMessage("ECO classification complete\n");
    printMessage("\tGames verified:   %ld\n", verified);
    printMessage("\tGames modified:   %ld\n", modified);
    printMessage("\tTotal # of games: %ld\n", games);
    reportReadFailure(chunks, input, PathName::named);
}

}  // namespace gambix
