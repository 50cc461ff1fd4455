#include "commands/eco/eco_database.h"

#include <algorithm>

#include "commands/eco/eco_text_formats.h"
#include "support/support.h"

namespace gambix {

namespace {

// Replays one opening line and keeps it as an entry when it records a
// position; a line whose replay fails still ends where its last move left
// it.
void addEntry(Board& board, std::string_view moves, const Setup& setup, const HeaderText& tags,
              std::vector<FENEntry>& entries) {
    board.replay(moves, setup, nullptr);
    const auto positions = board.positions();
    if (positions.empty()) return;
    FENEntry& entry = entries.emplace_back();
    entry.plyCount = static_cast<std::int32_t>(positions.size());
    const FENString end = positions.back();
    const std::string_view last = placementText(end);
    std::copy_n(last.data(), std::min(last.size(), entry.fen.text.size()), entry.fen.text.data());
    entry.header.copyTags(tags);
}

void loadPgnLines(TextReader& file, const std::string& path, EcoDatabaseLoad& load) {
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
    if (games == 0) return;

    std::vector<FENEntry>& entries = load.entries;
    entries.reserve(games);
    TextReader again;
    if (platform::Done opened = again.open(path); !opened) {
        load.reopenFailure = opened.failure();
        entries.clear();
        return;
    }
    Board board;
    for (std::size_t k = 0; k < games && reader.readNextGame(again, game); ++k)
        addEntry(board, game.moveText, setupOf(game.headers), game.headers, entries);
}

// The text forms are small: the whole file is read once, from its first
// line that holds anything on, and parsed.
void loadTextLines(TextReader& file, const std::string& path, EcoFormat format,
                   std::string_view firstLine, EcoDatabaseLoad& load) {
    std::string text(firstLine);
    text += '\n';
    TextLine line;
    while (file.nextLine(line)) text.append(line.text).append("\n");
    if (file.failed())
        load.readFailure = file.failure().value_or(platform::reasonFailure("", "read", path));
    const std::vector<OpeningLine> lines =
        format == EcoFormat::scid ? parseScidEco(text) : parseOpeningTable(text);
    load.games = lines.size();
    load.entries.reserve(lines.size());
    Board board;
    HeaderText tags;
    for (const OpeningLine& opening : lines) {
        tags.eco = opening.eco;
        tags.opening = opening.opening;
        tags.variation = opening.variation;
        addEntry(board, opening.moves, Setup{}, tags, load.entries);
    }
}

}  // namespace

EcoDatabaseLoad loadEcoDatabase(TextReader& file, const std::string& path) {
    EcoDatabaseLoad load;
    // The form is told by the first line that is not empty; empty lines
    // before it are nothing to any form (a PGN file is read from that line
    // on, as it would be from its start).
    TextLine line;
    bool found = false;
    while (file.nextLine(line)) {
        if (!line.text.empty()) {
            found = true;
            break;
        }
    }
    const EcoFormat format = found ? ecoFormatOf(line.text) : EcoFormat::pgn;
    if (format == EcoFormat::pgn) {
        if (found) file.unread();
        loadPgnLines(file, path, load);
    } else {
        loadTextLines(file, path, format, std::string(line.text), load);
    }
    return load;
}

}  // namespace gambix
