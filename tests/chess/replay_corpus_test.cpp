// Replays real games and compares the placement after every half-move with
// the replay oracle, an independent implementation of the rules of chess.
// Games that start from a FEN tag are compared from that position. Where
// the two differ, the difference must follow from a rule of the engine
// (what its move rules accept: illegal moves are played, tokens that are
// no SAN move are read as the rules say; the replay stops at the result),
// from a variant game the oracle plays by other rules (Chess960 is not one
// of them: both castle it by its rule), or from the two
// readers splitting a file differently; any other difference fails.
//
// Files: every PGN file of medium/ and tricky/, and a fixed sample of 20,000
// games of each large/ file (every k-th game, written to a sample file that
// both sides read). The oracle's answers are made once per run, in parallel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>

#include "chess/chess.h"
#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support/console.h"
#include "support/support.h"
#include "support_files/replay_differences.h"
#include "support_files/replay_oracle.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

namespace fs = std::filesystem;
using testing::OracleGame;

constexpr std::size_t largeSample = 20000;

bool hasPgnExtension(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    return extension == ".pgn";
}

std::vector<std::string> pgnFilesUnder(const fs::path& folder) {
    std::vector<std::string> files;
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && hasPgnExtension(entry.path())) {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Writes every k-th game of a file (k chosen so that about `count` games
// are taken, and at most that many) into a sample file.
void writeSample(const std::string& path, const std::string& samplePath, std::size_t count) {
    std::size_t total = 0;
    {
        TextReader input;
        ASSERT_TRUE(input.open(path));
        PGNGameReader reader;
        Game read;
        while (reader.readNextGame(input, read)) ++total;
    }
    const std::size_t stride = std::max<std::size_t>(1, total / count);
    TextReader input;
    ASSERT_TRUE(input.open(path));
    PGNGameReader reader;
    Game read;
    std::string text;
    std::size_t index = 0;
    std::size_t taken = 0;
    while (taken < count && reader.readNextGame(input, read)) {
        if (index++ % stride != 0) continue;
        read.appendGameText(text);
        ++taken;
    }
    testing::writeFile(samplePath, text);
}

// Pairs the games of the two readers by their tags, in file order; a game
// that one reader sees and the other does not is left unpaired (so are the
// games whose tags the oracle loses: those that no empty line parts from
// the game before).
std::vector<int> pairGames(const std::vector<std::array<std::string, 4>>& ours,
                           const std::vector<OracleGame>& theirs) {
    std::vector<int> pairs(ours.size(), -1);
    std::size_t i = 0;
    std::size_t j = 0;
    constexpr std::size_t window = 20;
    // Games without identifying tags pair only where both readers see the
    // same number of games; elsewhere their order says too little.
    const std::array<std::string, 4> untagged = {"?", "?", "????.??.??", "?"};
    const bool sameCount = ours.size() == theirs.size();
    while (i < ours.size() && j < theirs.size()) {
        if (ours[i] == theirs[j].tags) {
            if (ours[i] != untagged || sameCount) pairs[i] = static_cast<int>(j);
            ++i;
            ++j;
            continue;
        }
        std::size_t skip = 1;
        bool skipOurs = false;
        for (; skip <= window; ++skip) {
            if (i + skip < ours.size() && ours[i + skip] == theirs[j].tags) {
                skipOurs = true;
                break;
            }
            if (j + skip < theirs.size() && ours[i] == theirs[j + skip].tags) break;
        }
        if (skip > window) {
            ++i;
            ++j;
        } else if (skipOurs) {
            i += skip;
        } else {
            j += skip;
        }
    }
    return pairs;
}

// The tokens the scanner handed to executeMove, read from the trace of a
// replay; results, which change nothing, are left out.
std::vector<std::string> scannedMoves(Board& board, const Game& game) {
    std::vector<std::string> moves;
    std::string trace;
    {
        TextTrace capture;
        board.replay(game.moveText, setupOf(game.headers), &capture);
        trace = capture.text();
    }
    const std::string marker = "Execute move #";
    for (std::size_t pos = trace.find(marker); pos != std::string::npos;
         pos = trace.find(marker, pos + 1)) {
        const std::size_t open = trace.find("= [", pos);
        const std::size_t close = trace.find("]\n", open);
        const std::string token = trace.substr(open + 3, close - open - 3);
        if (contains(token, "1-0") || contains(token, "0-1") || contains(token, "1/2-1/2"))
            continue;
        moves.push_back(token);
    }
    return moves;
}

// Whether anything but blanks and line ends follows the first result of a
// move text (the replay stops at the result).
bool textAfterResult(std::string_view text) {
    MoveTextTokens tokens(text);
    for (std::string_view token; tokens.next(token);) {
        if (token != "1-0" && token != "0-1" && token != "1/2-1/2" && token != "*") continue;
        const auto end = static_cast<std::size_t>(token.data() + token.size() - text.data());
        return text.find_first_not_of(" \t\r\n", end) != std::string_view::npos;
    }
    return false;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), ::tolower);
    return text;
}

struct Difference {
    std::string explanation;  // empty: unexplained
    std::string detail;
};

// Explains why the engine's replay of a game differs from the oracle's at
// half-move `ply` (0-based: the first position that differs or is missing).
Difference explain(Board& board, const Game& game, bool replayed, const OracleGame& oracle,
                   std::size_t ply) {
    Difference d;
    const std::string_view headers = game.headers.allLines();
    const auto variant = testing::tagValue(headers, "Variant");
    // Chess960 games are played by their own castling rule, so they are
    // held to the oracle like standard games.
    if (variant.has_value() && !namesChess960(*variant)) {
        const std::string name = lowerCase(*variant);
        if (name != "standard" && name != "chess" && name != "normal" && !name.empty()) {
            d.explanation = "variant game";
            return d;
        }
    }
    std::vector<std::size_t> offsets;
    const std::vector<std::string> standard = testing::standardMoves(game.moveText, &offsets);
    const std::size_t ours = board.positions().size();
    const std::size_t theirs = oracle.positions.size();
    std::vector<std::string> scanned = scannedMoves(board, game);
    for (auto& move : scanned) move = testing::bareMove(move);
    std::size_t k = 0;
    while (k < scanned.size() && k < standard.size() && scanned[k] == standard[k]) ++k;
    auto at = [](const std::vector<std::string>& moves, std::size_t i) {
        return i < moves.size() ? moves[i] : std::string("(none)");
    };
    d.detail = "ply " + std::to_string(ply + 1) + ", oracle " + oracle.status + " after " +
               std::to_string(theirs) + " plies, engine " + (replayed ? "complete" : "failed") +
               " after " + std::to_string(ours) + ", scanned move " + std::to_string(k + 1) + " [" +
               at(scanned, k) + "] where the standard reads [" + at(standard, k) + "]";

    if (game.moveText == "\n" && (theirs > 0 || oracle.status != "ok")) {
        d.explanation = "reader: no move line";
        return d;
    }
    if (standard.empty() && ours == 0 && theirs > 0 && !textAfterResult(game.moveText)) {
        d.explanation = "reader: the moves lie outside the move text";
        return d;
    }
    if (oracle.status == "illegal start-position" && theirs == 0) {
        d.explanation = "set-up the oracle refuses";
        return d;
    }
    if (oracle.status == "illegal --" && theirs == ply) {
        d.explanation = "null move (the oracle stops at it)";
        return d;
    }
    if (replayed && ours == ply && (theirs > ply || oracle.status != "ok") &&
        textAfterResult(game.moveText)) {
        d.explanation = "text after the result (the oracle reads on)";
        return d;
    }
    if (k >= ply && ply < scanned.size() && !testing::looksLikeSan(scanned[ply])) {
        d.explanation = "token that is no SAN move";
        return d;
    }
    if (k <= ply) return d;  // the scanner read other moves, for no known rule

    // The scanner read the same moves up to here; the difference lies in
    // the move at `ply` itself.
    const std::string move = at(standard, ply);
    if (move.size() == 3 && move[0] >= 'a' && move[0] <= 'h' && move[1] >= 'a' && move[1] <= 'h' &&
        move[2] >= '1' && move[2] <= '8') {
        d.explanation = "pawn capture without x";
        return d;
    }
    if (oracle.status.rfind("illegal ", 0) == 0 && theirs == ply && ours > ply &&
        testing::bareMove(oracle.status.substr(8)) == at(standard, ply)) {
        d.explanation = "illegal move played";
        return d;
    }
    return d;
}

// What a group of files gave: games that agree at every half-move, games
// one reader sees and the other does not, and the games of each kind of
// explained difference.
struct Tally {
    std::size_t games = 0;
    std::size_t agreeing = 0;
    std::size_t unpaired = 0;
    std::map<std::string, std::size_t> explained;
    std::size_t unexplained = 0;
    bool operator==(const Tally&) const = default;
};

void compareFile(const std::string& path, const std::string& oracleText, Tally& tally) {
    const std::vector<OracleGame> oracle = testing::parseOracleOutput(oracleText);
    std::vector<std::array<std::string, 4>> tags;
    {
        TextReader input;
        ASSERT_TRUE(input.open(path));
        PGNGameReader reader;
        Game read;
        while (reader.readNextGame(input, read))
            tags.push_back(testing::pairingTags(read.headers.allLines()));
    }
    const std::vector<int> pairs = pairGames(tags, oracle);

    TextReader input;
    ASSERT_TRUE(input.open(path));
    PGNGameReader reader;
    Game read;
    Board board;
    for (std::size_t game = 0; reader.readNextGame(input, read); ++game) {
        ++tally.games;
        if (pairs[game] < 0) {
            ++tally.unpaired;
            continue;
        }
        const OracleGame& theirs = oracle[static_cast<std::size_t>(pairs[game])];
        const bool complete = board.replay(read.moveText, setupOf(read.headers), nullptr);
        const auto ours = board.positions();
        std::size_t ply = 0;
        while (ply < ours.size() && ply < theirs.positions.size() &&
               placementText(ours[ply]) == theirs.positions[ply]) {
            ++ply;
        }
        if (ply == ours.size() && ply == theirs.positions.size() &&
            complete == (theirs.status == "ok")) {
            ++tally.agreeing;
            continue;
        }
        const Difference d = explain(board, read, complete, theirs, ply);
        if (!d.explanation.empty()) {
            ++tally.explained[d.explanation];
            continue;
        }
        ++tally.unexplained;
        if (tally.unexplained <= 30) {
            ADD_FAILURE() << "unexplained difference: " << path << " game " << game + 1 << " ("
                          << theirs.tags[0] << " - " << theirs.tags[1] << "): " << d.detail;
        }
    }
}

// The pinned figures of each group. A change that moves games between
// "agree", "not paired" and the explanations fails here, so that it is
// seen and the table is pinned anew on purpose (the failure prints the row
// to paste).
struct Pin {
    const char* group;
    Tally tally;
};

const Pin pins[] = {
    {"medium", {81625, 78713, 1724, {{"text after the result (the oracle reads on)", 1188}}, 0}},
    {"tricky",
     {13432,
      13138,
      74,
      {{"illegal move played", 4},
       {"null move (the oracle stops at it)", 4},
       {"pawn capture without x", 2},
       {"reader: no move line", 3},
       {"reader: the moves lie outside the move text", 1},
       {"set-up the oracle refuses", 1},
       {"token that is no SAN move", 6},
       {"variant game", 199}},
      0}},
    {"large/pgnmentor-players.pgn", {20000, 20000, 0, {}, 0}},
    {"large/gnuchess-book_1.02.pgn", {20000, 19948, 52, {}, 0}},
};

std::string pinRow(const std::string& group, const Tally& t) {
    std::string row = "    {\"" + group + "\", {" + std::to_string(t.games) + ", " +
                      std::to_string(t.agreeing) + ", " + std::to_string(t.unpaired) + ", {";
    bool first = true;
    for (const auto& [explanation, count] : t.explained) {
        row += (first ? "" : ", ") + std::string("{\"") + explanation + "\", " +
               std::to_string(count) + "}";
        first = false;
    }
    return row + "}, 0}},";
}

void PrintTo(const Pin& pin, std::ostream* out) { *out << pin.group; }

class ReplayCorpusTest : public ::testing::TestWithParam<Pin> {};

TEST_P(ReplayCorpusTest, AgreesWithTheOracleOrTheDifferenceFollowsFromARule) {
    const Pin& pin = GetParam();
    const auto root = testing::corpusRoot();
    if (!root) GTEST_SKIP() << testing::corpusMissingNotice;
    const auto script = testing::replayOracleScript();
    if (!script) {
        GTEST_SKIP()
            << "replay oracle not found beside the project (../shared/tools/replay-oracle): "
               "corpus replay test skipped";
    }
    testing::TempDir folder;
    if (const std::string problem = testing::probeReplayOracle(*script, folder.path());
        !problem.empty()) {
        GTEST_SKIP() << problem << ": corpus replay test skipped";
    }

    // A large file is compared on a sample of its games, the other groups
    // file by file.
    const fs::path base = *root / pin.group;
    std::vector<std::string> inputs;
    if (fs::is_regular_file(base)) {
        const std::string sample = folder.file("sample-" + base.filename().string());
        writeSample(base.string(), sample, largeSample);
        inputs.push_back(sample);
    } else {
        inputs = pgnFilesUnder(base);
    }
    ASSERT_FALSE(inputs.empty()) << pin.group;
    std::vector<std::pair<std::string, std::string>> jobs;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        jobs.emplace_back(inputs[i], folder.file("oracle-" + std::to_string(i) + ".txt"));
    }
    const std::string problem = testing::runReplayOracle(*script, jobs, folder.path());
    ASSERT_TRUE(problem.empty()) << problem;

    Tally tally;
    for (const auto& [input, output] : jobs) compareFile(input, testing::readFile(output), tally);

    std::cout << "[ corpus   ] " << pin.group << ": " << inputs.size() << " files, " << tally.games
              << " games: " << tally.agreeing << " agree at every half-move, " << tally.unpaired
              << " not paired with an oracle game, " << tally.unexplained << " unexplained\n";
    for (const auto& [explanation, count] : tally.explained) {
        std::cout << "[ corpus   ]   " << explanation << ": " << count << "\n";
    }
    EXPECT_EQ(tally.unexplained, 0U);
    EXPECT_TRUE(tally == pin.tally) << "the figures moved; the row as it stands now:\n"
                                    << pinRow(pin.group, tally);
}

INSTANTIATE_TEST_SUITE_P(Groups, ReplayCorpusTest, ::testing::ValuesIn(pins),
                         [](const ::testing::TestParamInfo<Pin>& row) {
                             std::string name;
                             for (const char c : std::string(row.param.group)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace gambix
