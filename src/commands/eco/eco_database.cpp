#include "commands/eco/eco_database.h"

#include <algorithm>

#include "commands/databases/databases.h"
#include "support/support.h"

namespace gambix {

std::optional<std::vector<FENEntry>> loadEcoDatabase(const std::string& path) {
    TextReader file;
    if (!file.open(path)) {
        printFailure("Error opening %s for reading.\n", path.c_str());
        return std::nullopt;
    }
    printMessage("Reading ECO database: %s...\n", path.c_str());

    // The first pass only counts, so that the entries are allocated once
    // at their final size.
    PGNGameReader reader;
    Game game;
    std::size_t games = 0;
    while (reader.readNextGameText(file, game)) ++games;
    // A database that cannot be read to its end gives the entries before
    // the failure; the second pass stops there without telling it again.
    reportReadFailure(file, path, path);
    if (games == 0) return std::nullopt;

    std::vector<FENEntry> entries;
    entries.reserve(games);
    TextReader again;
    if (!again.open(path)) {
        printFailure("Error opening %s for reading.\n", path.c_str());
        return std::nullopt;
    }
    Board board;
    for (std::size_t k = 0; k < games && reader.readNextGame(again, game); ++k) {
        // A line whose replay fails still ends where its last move left it.
        board.replay(game.moveText, setupOf(game.headers), nullptr);
        const auto positions = board.positions();
        if (positions.empty()) continue;
        FENEntry& entry = entries.emplace_back();
        entry.plyCount = static_cast<std::int32_t>(positions.size());
        const FENString end = positions.back();
        const std::string_view last = placementText(end);
        std::copy_n(last.data(), std::min(last.size(), entry.fen.text.size()),
                    entry.fen.text.data());
        entry.header.copyTags(game.headers);
    }
    printMessage("Using %d ECO database entries.\n", static_cast<int>(entries.size()));
    return entries;
}

}  // namespace gambix
