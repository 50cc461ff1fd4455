// The ECO classification written straight from its rule, as the reference
// that the classifier and SETECO are checked against: every game against
// every entry, in database order, at two positions each.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "chess/chess.h"
#include "commands/eco/eco_database.h"
#include "support/support.h"

namespace gambix::testing {

// The index of the entry whose code a game gets, or -1.
// Every recorded position of a replay, as texts the literal rule can index.
inline std::vector<FENString> allPositions(const PositionList& positions) {
    return std::vector<FENString>(positions.begin(), positions.end());
}

inline int literalBestEntry(std::span<const FENEntry> entries,
                            std::span<const FENString> positions) {
    const int count = static_cast<int>(positions.size());
    int bestIndex = -1;
    int best = -1;
    for (int e = 0; e < static_cast<int>(entries.size()); ++e) {
        const int last = entries[e].plyCount - 1;
        const int low = entries[e].plyCount - 3;
        if (last <= bestIndex) continue;
        for (int j = last; j >= low; j -= 2) {
            if (j >= 0 && j < count &&
                std::strncmp(positions[j].text.data(), entries[e].fen.text.data(), 128) == 0) {
                best = e;
                bestIndex = j;
            }
        }
    }
    return best;
}

// What SETECO (or SETECOALL) prints from its scan on and writes, for an
// input file and loaded entries: every game replayed, compared with every
// entry, written line by line. The output text has LF line ends.
struct LiteralSetEcoResult {
    std::string console;
    std::string output;
};

__attribute__((format(printf, 1, 2))) inline std::string literalFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.pop_back();
    return text;
}

inline LiteralSetEcoResult literalSetEco(const std::string& inputPath,
                                         const std::vector<FENEntry>& entries, bool classifyAll) {
    // A line is replaced when its tag name (after the first '[' and any
    // blanks) is ECO, Opening or Variation.
    auto replaced = [](const std::string& text) {
        std::size_t at = text.find('[');
        if (at == std::string::npos) return false;
        at = text.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos) return false;
        for (const std::string name : {"ECO", "Opening", "Variation"}) {
            if (text.compare(at, name.size(), name) != 0) continue;
            const std::size_t after = at + name.size();
            if (after == text.size() || std::strchr(" \t\"", text[after]) != nullptr) return true;
        }
        return false;
    };
    LiteralSetEcoResult result;
    TextReader input;
    if (!input.open(inputPath)) return result;
    PGNGameReader reader;
    Game game;
    Board board;
    long games = 0, verified = 0, modified = 0;
    while (reader.readNextGame(input, game)) {
        ++games;
        board.replay(game.moveText, setupOf(game.headers), nullptr);
        const HeaderText& tags = game.headers;
        int best = -1;
        if (classifyAll || tags.eco.empty() || tags.eco.find('?') != std::string::npos)
            best = literalBestEntry(entries, allPositions(board.positions()));
        const bool classified = best >= 0;
        std::string code;
        if (classified) {
            code = entries[static_cast<std::size_t>(best)].header.eco;
            if (std::strstr(tags.eco.c_str(), code.c_str()) != nullptr) {
                ++verified;
            } else {
                ++modified;
            }
        }
        for (int i = 0; i < tags.lineCount(); ++i) {
            const std::string line(*tags.lineAt(i));
            std::string text = line;
            if (!text.empty() && text.back() == '\n') text.pop_back();
            if (classified && replaced(text)) continue;
            result.output += line;
        }
        if (classified) {
            const HeaderText& matched = entries[static_cast<std::size_t>(best)].header;
            result.output += "[ECO \"" + code + "\"]\n";
            if (!matched.opening.empty())
                result.output += "[Opening \"" + matched.opening + "\"]\n";
            if (!matched.variation.empty())
                result.output += "[Variation \"" + matched.variation + "\"]\n";
            if (classifyAll) {
                result.console += literalFormat(
                    "%.7ld> Setting ECO code for:\n   %s vs. %s, %s %s [ECO=%s => %s]\n", games,
                    tags.white.c_str(), tags.black.c_str(), tags.event.c_str(), tags.date.c_str(),
                    tags.eco.c_str(), code.c_str());
            } else {
                result.console +=
                    literalFormat("%.7ld> Setting ECO code for:\n   %s vs. %s, %s %s [ECO=%s]\n",
                                  games, tags.white.c_str(), tags.black.c_str(), tags.event.c_str(),
                                  tags.date.c_str(), code.c_str());
            }
        }
        result.output += game.moveText;
        result.output += "\n";
    }
    result.console += "ECO classification complete\n";
    result.console += literalFormat("\tGames verified:   %ld\n", verified);
    result.console += literalFormat("\tGames modified:   %ld\n", modified);
    result.console += literalFormat("\tTotal # of games: %ld\n", games);
    return result;
}

}  // namespace gambix::testing
