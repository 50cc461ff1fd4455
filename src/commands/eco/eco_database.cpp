#include "commands/eco/eco_database.h"

#include <algorithm>

#include "support/support.h"

namespace gambix {

EcoDatabaseLoad loadEcoDatabase(TextReader& file, const std::string& path) {
    EcoDatabaseLoad load;
    // The first pass only counts, so that the entries are allocated once
    // at their final size.
    PGNGameParser parser;
    std::size_t& games = load.games;
    while (parser.readNextGameText(file)) ++games;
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
    for (std::size_t k = 0; k < games && parser.readNextGame(again); ++k) {
        // A line whose replay fails still ends where its last move left it.
        parser.playMoveText(false);
        const auto positions = parser.positions();
        if (positions.empty()) continue;
        FENEntry& entry = entries.emplace_back();
        entry.plyCount = static_cast<std::int32_t>(positions.size());
        const FENString end = positions.back();
        const std::string_view last = placementText(end);
        std::copy_n(last.data(), std::min(last.size(), entry.fen.text.size()),
                    entry.fen.text.data());
        entry.header.copyTags(parser.headers);
    }
    return load;
}

}  // namespace gambix
