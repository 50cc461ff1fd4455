#include "support_files/filter_fixtures.h"

#include <span>

#include "commands/commands.h"
#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix::testing {

std::string gameText(const GameSpec& game) {
    std::string text;
    text += "[Event \"" + game.event + "\"]\n";
    text += "[Date \"" + game.date + "\"]\n";
    text += "[White \"" + game.white + "\"]\n";
    text += "[Black \"" + game.black + "\"]\n";
    if (!game.eco.empty()) text += "[ECO \"" + game.eco + "\"]\n";
    text += "\n" + game.moves + "\n\n";
    return text;
}

std::string databaseText(const std::vector<GameSpec>& games) {
    std::string text;
    for (const auto& game : games) text += gameText(game);
    return text;
}

std::string withCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

FilterRun runFilter(const TempDir& dir, const std::string& database, const std::string& criteria) {
    FilterRun run;
    const std::string outPath = dir.file("filtered.pgn");
    {
        ConsoleCapture console;
        BufferedOutputFile output(outPath);
        filterFile(dir.path().string(), database, output, criteria);
        output.close();
        run.console = console.text();
        run.status = console.exitStatus();
    }
    run.output = readFile(outPath);
    return run;
}

std::vector<std::string> gamesOf(const std::string& pgnText) {
    std::vector<std::string> games;
    platform::TextReader in;
    in.openMemory(std::span<const char>(pgnText.data(), pgnText.size()), 0);
    PGNGameReader reader;
    while (reader.readNextGame(in)) {
        std::string text;
        reader.appendGameText(text);
        games.push_back(std::move(text));
    }
    return games;
}

}  // namespace gambix::testing
