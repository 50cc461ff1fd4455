// The replay test: replays every game of a file and reports the first one
// whose moves cannot be played, with the positions reached and a traced
// second replay of it.
#include "chess/chess.h"
#include "commands/databases/databases.h"
#include "commands/replay/replay.h"
#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

namespace {

// The trace of the second replay goes to the console as it comes.
class ConsoleTrace : public Trace {
  public:
    void write(std::string_view line) override { Console::instance().putText(line); }
};

}  // namespace

namespace {

// What a chunk's replays found: its games, and the first whose moves cannot
// be played (its number within the chunk and a copy of it), if any.
struct ChunkReplay {
    int games = 0;
    int failedAt = 0;  // 0: every game played
    Game failed;
    bool readFailed = false;  // the reading failed before the chunk's replays ended
};

void encodeChunkResult(PartEncoder& out, const ChunkReplay& found) {
    out.number(found.games).number(found.failedAt).number(found.readFailed ? 1 : 0);
    if (found.failedAt == 0) return;
    const HeaderText& headers = found.failed.headers;
    out.number(headers.lineCount());
    for (int n = 0; n < headers.lineCount(); ++n) out.text(*headers.lineAt(n));
    out.text(found.failed.moveText);
}

void decodeChunkResult(PartDecoder& in, ChunkReplay& found) {
    found.games = static_cast<int>(in.number());
    found.failedAt = static_cast<int>(in.number());
    found.readFailed = in.number() != 0;
    if (found.failedAt == 0) return;
    HeaderText& headers = found.failed.headers;
    headers.clearLines();
    const std::int64_t lines = in.number();
    for (std::int64_t n = 0; n < lines && !in.broken(); ++n) headers.addLine(in.text());
    headers.parseTags();
    found.failed.moveText = in.text();
}

void replayChunk(const GameChunk& chunk, ChunkReplay& found) {
    found.games = 0;
    found.failedAt = 0;
    found.readFailed = false;
    TextReader in;
    chunk.openIn(in);
    PGNGameReader reader;
    Board board;
    while (reader.readNextGame(in, found.failed)) {
        ++found.games;
        if (board.replay(found.failed.moveText, setupOf(found.failed.headers), nullptr)) continue;
        found.failedAt = found.games;
        break;
    }
    // As reading the file whole: a failure after the failed game counts only
    // when its reading already met it.
    found.readFailed = in.failed();
}

// The report of the failed game: its number and ECO, its move text, the
// positions its replay reached, then a traced second replay.
void reportFailedGame(int gameNumber, const Game& game) {
    const Setup setup = setupOf(game.headers);
    Board board;
    board.replay(game.moveText, setup, nullptr);
    printFailure("Failed at game %d [%s]\n", gameNumber, game.headers.eco.c_str());
    printMessage("%d:\n%s\n", gameNumber, game.moveText.c_str());
    int number = 0;
    for (const FENString& fen : board.positions()) {
        const std::string_view text = placementText(fen);
        printMessage("%.3d)   %.*s\n", ++number, static_cast<int>(text.size()), text.data());
    }
    ConsoleTrace trace;
    board.replay(game.moveText, setup, &trace);
}

}  // namespace

void testMoveReplay(const DatabasePath& database, const std::string& outputPath) {
    const std::string& inputPath = database.opened;
    if (outputIsAnInput(outputPath, {inputPath})) return;
    GameChunkReader input;
    const platform::Done opened = input.open(inputPath);
    if (!opened) reportFailure(inputPath, opened.failure());
    // The output file is only created, also when the input cannot be
    // read; nothing is ever written to it.
    const auto output = openOutput(outputPath, OutputMode::replaceWhenClosed, {});
    if (!opened || !output) {
        Console::instance().markFailure();
        return;
    }
    // The games are replayed chunk by chunk on every thread; the first
    // failure in the file's order is reported, and reading stops there. A
    // read failure counts only where the replays reached it.
    int gamesBefore = 0;
    bool stopped = false;
    bool readFailedBeforeStop = false;
    forEachTaskChunk<ChunkReplay>(input, replayChunk,
                                  [&](const GameChunk&, const ChunkReplay& found) {
                                      if (found.failedAt == 0) {
                                          gamesBefore += found.games;
                                          return true;
                                      }
                                      stopped = true;
                                      readFailedBeforeStop = found.readFailed;
                                      reportFailedGame(gamesBefore + found.failedAt, found.failed);
                                      return false;
                                  });
    if (stopped ? readFailedBeforeStop : input.failed())
        reportReadFailure(input, database, PathName::shown);
    closeOutput(*output);
}

}  // namespace gambix
