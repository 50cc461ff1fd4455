// SETECO and SETECOALL on the shared corpora, against the literal scan:
//  - the whole command (console and output file) with the real ECO
//    database, on every file;
//  - the classifier alone with ECO databases made from the real one's lines
//    in shuffled order and with lines cut short, so that database order and
//    the two positions of every entry decide many games.
// The two large files are sampled (every Nth game; GAMBIX_ECO_STRIDE=1
// runs them whole).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>

#include "chess/chess.h"
#include "commands/databases/databases.h"
#include "commands/eco/eco.h"
#include "commands/eco/eco_classifier.h"
#include "commands/eco/eco_database.h"
#include "corpus/corpus_groups.h"
#include "support_files/eco_reference.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

namespace fs = std::filesystem;
using testing::corpusGroupFiles;
using testing::corpusGroups;

std::size_t strideFor(const fs::path& file) {
    if (const char* forced = std::getenv("GAMBIX_ECO_STRIDE"))
        return std::max(1, std::atoi(forced));
    return file.string().find("/large/") != std::string::npos ? 10 : 1;
}

// The games of a file, every stride-th one, as the reader writes them back.
std::string sampledGames(const fs::path& file, std::size_t stride) {
    TextReader input;
    EXPECT_TRUE(input.open(file.string()));
    PGNGameReader reader;
    Game read;
    std::string text;
    for (std::size_t n = 0; reader.readNextGame(input, read); ++n) {
        if (n % stride == 0) read.appendGameText(text);
    }
    return text;
}

// The real database's lines, each as its header lines and move text.
std::vector<std::string> ecoLines(const fs::path& ecoFile) {
    TextReader input;
    EXPECT_TRUE(input.open(ecoFile.string()));
    PGNGameReader reader;
    Game read;
    std::vector<std::string> lines;
    while (reader.readNextGame(input, read)) {
        std::string text;
        read.appendGameText(text);
        lines.push_back(text);
    }
    return lines;
}

// The line with its move text cut after `keep` of its tokens (the ECO
// database's move texts are plain: numbers, moves and a result).
std::string cutLine(const std::string& line, std::size_t keep) {
    const std::size_t moves = line.find("\n\n");
    std::istringstream tokens(line.substr(moves + 2));
    std::string kept, token;
    for (std::size_t i = 0; i < keep && tokens >> token; ++i) kept += token + " ";
    return line.substr(0, moves + 2) + kept + "*\n\n";
}

std::vector<FENEntry> loadQuietly(const std::string& path) {
    testing::ConsoleCapture quiet;
    TextReader file;
    EXPECT_TRUE(file.open(path).ok()) << path;
    EcoDatabaseLoad load = loadEcoDatabase(file, path);
    EXPECT_GT(load.games, 0u);
    EXPECT_FALSE(load.readFailure || load.reopenFailure);
    return std::move(load.entries);
}

class EcoCorpusTest : public ::testing::TestWithParam<std::string> {};

TEST_P(EcoCorpusTest, SetEcoMatchesTheLiteralScan) {
    const auto files = corpusGroupFiles(GetParam());
    if (files.empty()) GTEST_SKIP() << testing::corpusMissingNotice;
    const std::string ecoPath = (*testing::corpusRoot() / "eco" / "eco.pgn").string();
    const std::vector<FENEntry> entries = loadQuietly(ecoPath);
    testing::TempDir dir;
    long classified = 0;
    for (const auto& file : files) {
        std::string input = file.string();
        if (const std::size_t stride = strideFor(file); stride > 1) {
            input = dir.file("sample.pgn");
            testing::writeFile(input, sampledGames(file, stride));
        }
        for (const bool all : {false, true}) {
            const auto expected = testing::literalSetEco(input, entries, all);
            std::string console;
            {
                testing::ConsoleCapture capture;
                BufferedOutputFile output(dir.file("out.pgn"));
                setEcoCodes(DatabasePath(input), output, DatabasePath(ecoPath), all);
                closeOutput(output);
                console = capture.text();
            }
            const std::size_t scan = console.find("Setting ECO codes in file");
            ASSERT_NE(scan, std::string::npos) << file;
            const std::size_t firstGame = console.find('\n', scan) + 1;
            EXPECT_TRUE(console.substr(firstGame) == expected.console)
                << file << (all ? " SETECOALL" : " SETECO") << ": console differs";
            EXPECT_TRUE(testing::readFile(dir.file("out.pgn")) ==
                        testing::withCrLf(expected.output))
                << file << (all ? " SETECOALL" : " SETECO") << ": output differs";
            classified += static_cast<long>(
                std::count(expected.console.begin(), expected.console.end(), '>'));
        }
    }
    EXPECT_GT(classified, 0);
}

TEST_P(EcoCorpusTest, ShuffledAndShortenedDatabasesAgreeWithTheLiteralScan) {
    const auto files = corpusGroupFiles(GetParam());
    if (files.empty()) GTEST_SKIP() << testing::corpusMissingNotice;
    testing::TempDir dir;
    std::mt19937 random(7);
    std::vector<std::string> lines = ecoLines(*testing::corpusRoot() / "eco" / "eco.pgn");
    std::shuffle(lines.begin(), lines.end(), random);
    std::string shuffled, shortened;
    for (const auto& line : lines) {
        shuffled += line;
        shortened += line;
        // A copy cut short by a few tokens shares positions with its full
        // line two half-moves apart, and with neighbours of other lengths.
        if (random() % 2 == 0) shortened += cutLine(line, 1 + random() % 12);
    }
    testing::writeFile(dir.file("shuffled.pgn"), shuffled);
    testing::writeFile(dir.file("shortened.pgn"), shortened);
    std::vector<std::vector<FENEntry>> databases = {loadQuietly(dir.file("shuffled.pgn")),
                                                    loadQuietly(dir.file("shortened.pgn"))};
    // Real games seldom reach a line's end position two half-moves early,
    // so the third database has entries that keep a line's length but end
    // where the line stood two half-moves before its end: they match the
    // games that follow the line at their second index, and compete there
    // with the full lines around them.
    std::vector<FENEntry> twoShort;
    for (const auto& line : lines) {
        TextReader input;
        input.openMemory(std::span<const char>(line.data(), line.size()), 0);
        PGNGameReader reader;
        Game read;
        Board board;
        ASSERT_TRUE(reader.readNextGame(input, read));
        board.replay(read.moveText, setupOf(read.headers), nullptr);
        const auto positions = board.positions();
        const auto entryEndingAt = [&](std::size_t index) {
            FENEntry entry;
            entry.plyCount = static_cast<std::int32_t>(positions.size());
            entry.fen = positions[index];
            entry.header.copyTags(read.headers);
            return entry;
        };
        if (positions.empty()) continue;
        twoShort.push_back(entryEndingAt(positions.size() - 1));
        if (positions.size() >= 3 && random() % 2 == 0)
            twoShort.push_back(entryEndingAt(positions.size() - 3));
    }
    std::shuffle(twoShort.begin(), twoShort.end(), random);
    databases.push_back(std::move(twoShort));
    std::vector<EcoClassifier> classifiers;
    for (const auto& entries : databases) classifiers.emplace_back(entries);

    long games = 0;
    PGNGameReader reader;
    Game read;
    Board board;
    for (const auto& file : files) {
        const std::size_t stride = strideFor(file);
        TextReader input;
        ASSERT_TRUE(input.open(file.string()));
        for (std::size_t n = 0; reader.readNextGame(input, read); ++n) {
            if (n % stride != 0) continue;
            ++games;
            board.replay(read.moveText, setupOf(read.headers), nullptr);
            for (std::size_t d = 0; d < databases.size(); ++d) {
                const int expected = testing::literalBestEntry(
                    databases[d], testing::allPositions(board.positions()));
                ASSERT_EQ(classifiers[d].bestEntry(board.positions()), expected)
                    << file << " game " << n + 1 << " database " << d;
            }
        }
    }
    EXPECT_GT(games, 0);
}

INSTANTIATE_TEST_SUITE_P(Corpora, EcoCorpusTest, ::testing::ValuesIn(corpusGroups),
                         [](const auto& p) { return testing::groupTestName(p.param); });

}  // namespace
}  // namespace gambix
