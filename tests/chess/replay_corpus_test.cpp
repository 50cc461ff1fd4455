// Replays real games and compares the placement after every half-move with
// the replay oracle, an independent implementation of the rules of chess.
// Where the two differ, the difference must follow from a rule of the
// engine (how its scanner reads move text, what its move rules accept, that
// it always starts from the initial position); any other difference fails.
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
#include "platform/platform.h"
#include "support/console.h"
#include "support/support.h"
#include "support_files/replay_oracle.h"
#include "support_files/scanner_deviations.h"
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
        while (reader.readNextGame(input)) ++total;
    }
    const std::size_t stride = std::max<std::size_t>(1, total / count);
    TextReader input;
    ASSERT_TRUE(input.open(path));
    PGNGameReader reader;
    std::string text;
    std::size_t index = 0;
    std::size_t taken = 0;
    while (taken < count && reader.readNextGame(input)) {
        if (index++ % stride != 0) continue;
        reader.appendGameText(text);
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
std::vector<std::string> scannedMoves(PGNGameParser& parser) {
    std::vector<std::string> moves;
    std::string trace;
    {
        testing::ConsoleCapture capture;
        parser.playMoveText(true);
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
Difference explain(PGNGameParser& parser, bool replayed, const OracleGame& oracle,
                   std::size_t ply) {
    Difference d;
    const std::string_view headers = parser.headers.allLines();
    const auto fen = testing::tagValue(headers, "FEN");
    if (fen.has_value()) {
        d.explanation =
            "set-up position (FEN tag): the engine always starts from the initial position";
        return d;
    }
    const auto variant = testing::tagValue(headers, "Variant");
    if (variant.has_value()) {
        const std::string name = lowerCase(*variant);
        if (name != "standard" && name != "chess" && name != "normal" && !name.empty()) {
            d.explanation =
                "variant game (Variant tag): the oracle plays it by the variant's rules";
            return d;
        }
    }
    std::vector<std::size_t> offsets;
    const std::vector<std::string> standard = testing::standardMoves(parser.moveText, &offsets);
    const std::size_t ours = parser.positions().size();
    const std::size_t theirs = oracle.positions.size();
    std::vector<std::string> scanned = scannedMoves(parser);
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

    if (parser.moveText == "\n" && (theirs > 0 || oracle.status != "ok")) {
        d.explanation =
            "game reader: the game has no move line by the reader's rules (its moves lie "
            "elsewhere)";
        return d;
    }
    if (testing::endsInsideComment(parser.moveText) && standard.size() == ply && ours == ply &&
        theirs > ply) {
        d.explanation = "game reader: an empty line inside a comment ends the move text";
        return d;
    }
    const std::string_view text = parser.moveText;
    if (!replayed && ours == ply && theirs == ply && oracle.status == "ok" &&
        ply < scanned.size() && !testing::looksLikeSan(scanned[ply])) {
        d.explanation = "move rules: a token that is no SAN move fails (the oracle passes over it)";
        return d;
    }
    if (text.rfind("\n%", 0) == 0 || contains(text, "\n%")) {
        d.explanation = "game reader: '%' escape lines are read as move text";
        return d;
    }
    if (k < std::max(scanned.size(), standard.size()) && k <= ply) {
        const std::string mine = at(scanned, k);
        if (k < standard.size() && testing::isCastling(standard[k]) && mine != standard[k]) {
            d.explanation =
                "scanner: a castling move without a move number before it is passed over";
            return d;
        }
        if (mine.empty() || std::all_of(mine.begin(), mine.end(), [](char c) {
                return std::string_view("+-=/").find(c) != std::string_view::npos;
            })) {
            d.explanation =
                "scanner: an annotation symbol (such as \"!\" or \"+-\") standing alone after "
                "White's move is taken as Black's move";
            return d;
        }
        if (mine[0] == '$') {
            d.explanation = "scanner: a second glyph after White's move is taken as Black's move";
            return d;
        }
        if (mine == "*") {
            d.explanation = "scanner: the asterisk after White's move is taken as Black's move";
            return d;
        }
    }
    if (testing::nearDivergence(testing::bracketsReachedByMoveSearch(text), offsets, ply)) {
        d.explanation =
            "scanner: a variation or comment after a comment or a symbol such as \"-+\" is read "
            "as moves";
        return d;
    }
    if (testing::nearDivergence(testing::parenthesesInVariationComments(text), offsets, ply)) {
        d.explanation = "scanner: a parenthesis in a comment inside a variation is counted";
        return d;
    }
    if (testing::nearDivergence(testing::semicolonComments(text), offsets, ply)) {
        d.explanation = "scanner: a ';' comment runs to the next ';', not to the line end";
        return d;
    }
    if (k <= ply) return d;  // the scanner read other moves, for no known rule

    // The scanner read the same moves up to here; the difference lies in
    // the move at `ply` itself.
    const std::string move = at(standard, ply);
    if (move.size() == 3 && move[0] >= 'a' && move[0] <= 'h' && move[1] >= 'a' && move[1] <= 'h' &&
        move[2] >= '1' && move[2] <= '8') {
        d.explanation =
            "move rules: a pawn capture without 'x' (such as \"de4\") is read as a pawn move on "
            "the target's file";
        return d;
    }
    if (oracle.status.rfind("illegal ", 0) == 0 && theirs == ply && ours > ply &&
        testing::bareMove(oracle.status.substr(8)) == at(standard, ply)) {
        d.explanation =
            "move rules: a move that is illegal in the position is played (no legality test)";
        return d;
    }
    return d;
}

struct Tally {
    std::size_t games = 0;
    std::size_t agreeing = 0;
    std::size_t unpaired = 0;
    std::map<std::string, std::map<std::string, std::size_t>> explained;  // by file
    std::map<std::string, std::size_t> unpairedByFile;
    std::size_t unexplained = 0;
};

void compareFile(const std::string& path, const std::string& oracleText, Tally& tally) {
    const std::vector<OracleGame> oracle = testing::parseOracleOutput(oracleText);
    std::vector<std::array<std::string, 4>> tags;
    {
        TextReader input;
        ASSERT_TRUE(input.open(path));
        PGNGameReader reader;
        while (reader.readNextGame(input))
            tags.push_back(testing::pairingTags(reader.headers.allLines()));
    }
    const std::vector<int> pairs = pairGames(tags, oracle);

    TextReader input;
    ASSERT_TRUE(input.open(path));
    PGNGameParser parser;
    for (std::size_t game = 0; parser.readNextGame(input); ++game) {
        ++tally.games;
        if (pairs[game] < 0) {
            ++tally.unpaired;
            ++tally.unpairedByFile[fs::path(path).filename().string()];
            continue;
        }
        const OracleGame& theirs = oracle[static_cast<std::size_t>(pairs[game])];
        const bool complete = parser.playMoveText(false);
        const auto ours = parser.positions();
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
        const Difference d = explain(parser, complete, theirs, ply);
        if (!d.explanation.empty()) {
            ++tally.explained[d.explanation][fs::path(path).filename().string()];
            continue;
        }
        ++tally.unexplained;
        if (tally.unexplained <= 30) {
            ADD_FAILURE() << "unexplained difference: " << path << " game " << game + 1 << " ("
                          << theirs.tags[0] << " - " << theirs.tags[1] << "): " << d.detail;
        }
    }
}

TEST(ReplayCorpusTest, AgreesWithTheOracleOrTheDifferenceFollowsFromARule) {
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

    std::vector<std::string> inputs = pgnFilesUnder(*root / "medium");
    for (const auto& file : pgnFilesUnder(*root / "tricky")) inputs.push_back(file);
    for (const auto& file : pgnFilesUnder(*root / "large")) {
        const std::string sample = folder.file("sample-" + fs::path(file).filename().string());
        writeSample(file, sample, largeSample);
        inputs.push_back(sample);
    }
    ASSERT_FALSE(inputs.empty());
    std::vector<std::pair<std::string, std::string>> jobs;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        jobs.emplace_back(inputs[i], folder.file("oracle-" + std::to_string(i) + ".txt"));
    }
    const std::string problem = testing::runReplayOracle(*script, jobs, folder.path());
    ASSERT_TRUE(problem.empty()) << problem;

    Tally tally;
    for (const auto& [input, output] : jobs) compareFile(input, testing::readFile(output), tally);

    std::cout << "[ corpus   ] " << inputs.size() << " files, " << tally.games
              << " games: " << tally.agreeing << " agree at every half-move, " << tally.unpaired
              << " not paired with an oracle game, " << tally.unexplained << " unexplained\n";
    // The files where each kind of difference occurs most.
    auto mostIn = [](const std::map<std::string, std::size_t>& byFile) {
        std::vector<std::pair<std::size_t, std::string>> files;
        std::size_t total = 0;
        for (const auto& [file, count] : byFile) {
            files.emplace_back(count, file);
            total += count;
        }
        std::sort(files.rbegin(), files.rend());
        std::string text = std::to_string(total) + " (";
        for (std::size_t i = 0; i < files.size() && i < 3; ++i) {
            text += (i > 0 ? ", " : "") + files[i].second + " " + std::to_string(files[i].first);
        }
        return text + (files.size() > 3 ? ", ...)" : ")");
    };
    std::cout << "[ corpus   ] not paired: " << mostIn(tally.unpairedByFile) << "\n";
    for (const auto& [explanation, byFile] : tally.explained) {
        std::cout << "[ corpus   ] " << explanation << ": " << mostIn(byFile) << "\n";
    }
    EXPECT_EQ(tally.unexplained, 0U);
}

}  // namespace
}  // namespace gambix
