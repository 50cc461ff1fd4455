#include "commands/eco/eco_database.h"

#include <algorithm>

#include "support/support.h"

namespace gambix {

EcoDatabaseLoad loadEcoDatabase(TextReader& file, const std::string& path) {
    EcoDatabaseLoad load;
    // The first pass only counts, so that the entries are allocated once
    // at their final size.
    PGNGameReader reader;
    Game game;
    std::size_t& games = load.games;
    while (reader.readNextGameText(file, game)) ++games;
    // A database that cannot be read to its end gives the entries before
    // the failure; the second pass stops there without telling it again.
    if (file.failed())
        load.readFailure = file.failure().value_or(platform::reasonFailure("", "read", path));
    if (games == 0) return load;

    std::vector<FENEntry>& entries = load.entries;
    entries.reserve(games);
    TextReader again;
    if (platform::Done opened = again.open(path); !opened) {
        load.reopenFailure = opened.failure();
        entries.clear();
        return load;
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
    return load;
}

}  // namespace gambix
