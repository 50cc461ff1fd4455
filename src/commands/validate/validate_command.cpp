#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "base/base.h"
#include "commands/databases/databases.h"
#include "commands/validate/game_check.h"
#include "commands/validate/validate.h"
#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

namespace {

constexpr std::size_t longestShownToken = 100;

struct BadGame {
    long game = 0;  // its number within the chunk
    long line = 0;  // the bad token's line within the chunk, from 0
    std::string white;
    std::string black;
    GameFault fault;
};

// What the games of one chunk gave.
struct ChunkVerdicts {
    long games = 0;
    long lines = 0;  // the LFs of the chunk
    std::vector<BadGame> bad;
};

void encodeChunkResult(PartEncoder& out, const ChunkVerdicts& verdicts) {
    out.number(verdicts.games).number(verdicts.lines);
    out.number(static_cast<std::int64_t>(verdicts.bad.size()));
    for (const BadGame& bad : verdicts.bad) {
        const GameFault& fault = bad.fault;
        out.number(bad.game).number(bad.line).text(bad.white).text(bad.black);
        out.number(fault.headerLine).number(fault.line).number(fault.moveNumber);
        out.number(fault.blackToMove ? 1 : 0).text(fault.token).text(fault.reason);
    }
}

// The reasons are texts of the program's own; one read back from a part
// is kept for the rest of the run.
std::string_view keptReason(std::string reason) {
    static std::set<std::string> kept;
    return *kept.insert(std::move(reason)).first;
}

void decodeChunkResult(PartDecoder& in, ChunkVerdicts& verdicts) {
    verdicts.games = static_cast<long>(in.number());
    verdicts.lines = static_cast<long>(in.number());
    verdicts.bad.clear();
    const std::int64_t bad = in.number();
    for (std::int64_t n = 0; n < bad && !in.broken(); ++n) {
        BadGame game;
        game.game = static_cast<long>(in.number());
        game.line = static_cast<long>(in.number());
        game.white = in.text();
        game.black = in.text();
        GameFault& fault = game.fault;
        fault.headerLine = static_cast<int>(in.number());
        fault.line = static_cast<long>(in.number());
        fault.moveNumber = static_cast<int>(in.number());
        fault.blackToMove = in.number() != 0;
        fault.token = in.text();
        fault.reason = keptReason(in.text());
        verdicts.bad.push_back(std::move(game));
    }
}

// Every byte of the input is counted here.
long countLineFeeds(std::span<const char> bytes, std::size_t from, std::size_t to) {
    return static_cast<long>(countByte(bytes.data() + from, to - from, '\n'));
}

// Runs on a worker: every game of the chunk checked, the bad ones kept with
// the line of their fault counted within the chunk.
void checkChunk(const GameChunk& chunk, ChunkVerdicts& verdicts) {
    verdicts.games = 0;
    verdicts.bad.clear();
    const std::span<const char> bytes = chunk.bytes();
    TextReader in;
    chunk.openIn(in);
    PGNGameReader reader;
    Game game;
    std::string_view moves;
    std::size_t counted = 0;  // LFs counted up to here
    long line = 0;
    // The tags are not parsed: the check looks up the few it needs, and
    // only a bad game needs its players. The move text is read where it
    // lies in the chunk, with no copy.
    while (reader.readNextGameInPlace(in, game, moves)) {
        ++verdicts.games;
        std::optional<GameFault> fault = checkGame(game.headers, moves);
        if (!fault) continue;
        const auto start = static_cast<std::size_t>(game.gameStart - chunk.offset);
        line += countLineFeeds(bytes, counted, start);
        counted = start;
        BadGame bad;
        bad.game = verdicts.games;
        if (fault->headerLine >= 0) {
            bad.line = line + fault->headerLine;
        } else {
            // The move text's line 1 is the first move line, after the
            // header lines and the empty lines the reader passed over.
            const auto movesStart = static_cast<std::size_t>(moves.data() - bytes.data());
            bad.line = line + countLineFeeds(bytes, start, movesStart) + fault->line - 1;
        }
        bad.white = game.headers.findTagValue(Tag::white).value_or("");
        bad.black = game.headers.findTagValue(Tag::black).value_or("");
        bad.fault = std::move(*fault);
        verdicts.bad.push_back(std::move(bad));
    }
    verdicts.lines = line + countLineFeeds(bytes, counted, bytes.size());
}

std::string shownToken(std::string_view token) {
    if (token.size() <= longestShownToken) return printableName(token);
    return printableName(token.substr(0, longestShownToken)) + "...";
}

// Where the report goes, and what it has counted.
class Validation {
  public:
    Validation(const CommandContext& context, BufferedOutputFile* report)
        : context_(context), report_(report) {}

    // A database, a folder or an archive, by its path.
    void check(const DatabasePath& path);

    // The totals line, on standard output and in the report file. A report
    // file that no input could be read for is left empty, so that a
    // mistyped path replaces nothing.
    void finish();

  private:
    void checkFile(const DatabasePath& path);
    void checkFolder(const DatabasePath& folder);
    void checkArchive(const DatabasePath& archive);
    void put(std::string_view text) {
        if (report_ != nullptr) {
            report_->writeText(text);
        } else if (jsonOutput()) {
            context_.console.putData(text);
        } else {
            context_.console.putGameLines(text);
        }
    }
    void report(const std::string& file, long gamesBefore, long linesBefore, const BadGame& bad);

    const CommandContext& context_;
    BufferedOutputFile* report_;
    long games_ = 0;
    long bad_ = 0;
    bool readAny_ = false;
    std::string line_;
};

void Validation::report(const std::string& file, long gamesBefore, long linesBefore,
                        const BadGame& bad) {
    const GameFault& fault = bad.fault;
    if (jsonOutput()) {
        put(JsonLine()
                .text("file", file)
                .number("line", linesBefore + bad.line + 1)
                .number("game", gamesBefore + bad.game)
                .text("white", bad.white)
                .text("black", bad.black)
                .number("move", fault.moveNumber)
                .text("side", fault.blackToMove ? "black" : "white")
                .text("token", fault.token)
                .text("reason", fault.reason)
                .finish());
        return;
    }
    line_ = file;
    line_ += ':';
    line_ += std::to_string(linesBefore + bad.line + 1);
    line_ += ": game ";
    line_ += std::to_string(gamesBefore + bad.game);
    line_ += " (";
    line_ += printableName(bad.white);
    line_ += " - ";
    line_ += printableName(bad.black);
    line_ += "): ";
    line_ += std::to_string(fault.moveNumber);
    line_ += fault.blackToMove ? "..." : ".";
    line_ += ' ';
    line_ += shownToken(fault.token);
    line_ += ": ";
    line_ += fault.reason;
    line_ += '\n';
    put(line_);
}

void Validation::checkFile(const DatabasePath& path) {
    if (!checkDatabaseAccess(path, PathName::shown)) return;
    GameChunkReader chunks;
    if (const platform::Done opened = chunks.open(path.opened); !opened) {
        reportFailure(path.opened, opened.failure());
        printFailure("Error opening %s\n", path.shown.c_str());
        return;
    }
    readAny_ = true;
    const std::string file = printableName(path.named);
    long games = 0;
    long lines = 0;
    forEachTaskChunk<ChunkVerdicts>(chunks, checkChunk,
                                    [&](const GameChunk&, const ChunkVerdicts& verdicts) {
                                        for (const BadGame& bad : verdicts.bad)
                                            report(file, games, lines, bad);
                                        games += verdicts.games;
                                        lines += verdicts.lines;
                                        bad_ += static_cast<long>(verdicts.bad.size());
                                        return true;
                                    });
    games_ += games;
    reportReadFailure(chunks, path, PathName::shown);
}

void Validation::checkFolder(const DatabasePath& folder) {
    const auto entries = listDirectoryInOrder(folder.opened);
    if (!entries) {
        reportFailure(folder.named, entries.failure());
        printFailure("Error reading %s\n", folder.shown.c_str());
        return;
    }
    for (const platform::DirectoryEntry& entry : *entries) {
        const DatabasePath path(platform::joinPath(folder.opened, entry.name),
                                platform::joinPath(folder.named, entry.name));
        if (entry.isDirectory) {
            checkFolder(path);
        } else if (isArchivePath(path.shown)) {
            checkArchive(path);
        } else if (isPgnPath(path.shown)) {
            checkFile(path);
        }
    }
}

void Validation::checkArchive(const DatabasePath& archive) {
    auto extraction = extractArchive(context_, archive);
    if (!extraction) return;
    for (const platform::ExtractedEntry& entry : extraction->entries) {
        if (entry.isDirectory) continue;
        const DatabasePath path(platform::joinPath(extraction->directory, entry.path),
                                archive.named + "/" + entry.path);
        if (isPgnPath(path.shown)) checkFile(path);
        // What cannot be removed goes with the extraction's folder.
        (void)platform::removeFile(path.opened);
    }
    removeExtraction(*extraction);
}

void Validation::check(const DatabasePath& path) {
    if (isStandardInput(path.opened)) {
        checkFile(path);
        return;
    }
    if (isArchivePath(path.shown)) {
        checkArchive(path);
        return;
    }
    const platform::Result<platform::FileStatus> status = platform::fileStatus(path.opened);
    if (status && status->isDirectory) {
        checkFolder(path);
    } else {
        checkFile(path);
    }
}

void Validation::finish() {
    const long valid = games_ - bad_;
    if (bad_ > 0) context_.console.markFailure();
    line_ = std::to_string(games_) + " games, " + std::to_string(valid) + " valid, " +
            std::to_string(bad_) + " with errors.\n";
    if (jsonOutput()) {
        // The summary object closes the report; the line goes to the screen.
        const std::string summary = JsonLine()
                                        .number("games", games_)
                                        .number("valid", valid)
                                        .number("errors", bad_)
                                        .finish();
        if (report_ != nullptr) {
            if (readAny_ || !context_.console.runFailed()) report_->writeText(summary);
        } else {
            context_.console.putData(summary);
        }
        context_.console.putText(line_);
        return;
    }
    if (report_ != nullptr && (readAny_ || !context_.console.runFailed()))
        report_->writeText(line_);
    context_.console.putText(line_);
}

}  // namespace

void validateCommand(const CommandContext& context, const std::string& databasePath,
                     const std::optional<std::string>& reportPath) {
    std::unique_ptr<BufferedOutputFile> output;
    if (reportPath) {
        if (outputIsAnInput(*reportPath, databaseInputs(databasePath))) return;
        output = openOutput(*reportPath, OutputMode::replaceWhenClosed, {"Error opening ", "\n"});
        if (!output) return;
    }
    Validation validation(context, output.get());
    validation.check(DatabasePath(databasePath));
    validation.finish();
    if (output) closeOutput(*output);
}

}  // namespace gambix
