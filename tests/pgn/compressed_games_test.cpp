/*
 * Builds one database text of 12000 games, compresses it in four formats and reads each file back
 * twice, first whole and then cut to three quarters. Both readings go through the same helper,
 * which returns the games' text and whether the input failed. The whole reading must match the
 * expected games without failure, so what the second one lacks comes from the cut.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pgn/pgn.h"
#include "support_files/compressor.h"
#include "support_files/filter_fixtures.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

using platform::Compression;

struct ReadBack {
    std::vector<std::string> games;
    bool failed = false;
};

ReadBack readGames(const std::string& path) {
    ReadBack back;
    TextReader in;
    EXPECT_TRUE(in.open(path));
    PGNGameReader reader;
    Game read;
    // The loop stops at the end of the input and at damage alike; only the failure flag read after
    // it tells them apart.
    while (reader.readNextGame(in, read)) {
        std::string game;
        read.appendGameText(game);
        back.games.push_back(std::move(game));
    }
    back.failed = in.failed();
    return back;
}

// A database cut short inside its compressed data gives its first games,
// each whole and as it is in the file, then the failure; the game the
// damage falls into is not handed out, not even in part.
TEST(CompressedGames, ADatabaseCutShortGivesTheGamesBeforeTheDamage) {
    std::vector<testing::GameSpec> specs;
    for (int k = 0; k < 12000; ++k) {
        // The numbers vary the text from game to game: k = 95 gives "White 95", "Black 665" and
        // "B15".
        specs.push_back({.white = "White " + std::to_string(k),
                         .black = "Black " + std::to_string(k * 7 % 1000),
                         .eco = "B" + std::to_string(10 + k % 90),
                         .moves = "1. e4 c5 2. Nf3 d6 3. d4 cxd4 " + std::to_string(k % 3) + "-" +
                                  std::to_string(1 - k % 2)});
    }
    const std::string text = testing::databaseText(specs);
    const std::vector<std::string> all = testing::gamesOf(text);
    const testing::TempDir dir;
    for (Compression format :
         {Compression::gzip, Compression::bzip2, Compression::xz, Compression::zstd}) {
        const std::string whole = testing::compressed(format, text);
        const std::string path = dir.file("games.pgn.z");
        testing::writeFile(path, whole);
        const ReadBack full = readGames(path);
        EXPECT_FALSE(full.failed);
        EXPECT_TRUE(full.games == all) << static_cast<int>(format);

        // Multiplying before dividing matters in integers: 1000 bytes keep 750, while 3 / 4 alone
        // would be 0.
        testing::writeFile(path, whole.substr(0, whole.size() * 3 / 4));
        const ReadBack cut = readGames(path);
        EXPECT_TRUE(cut.failed) << static_cast<int>(format);
        // This must stop the test when it fails, as std::equal below takes its length from the cut
        // games and would run past the end of a shorter list.
        ASSERT_LT(cut.games.size(), all.size()) << static_cast<int>(format);
        EXPECT_GT(cut.games.size(), all.size() / 4) << static_cast<int>(format);
        EXPECT_TRUE(std::equal(cut.games.begin(), cut.games.end(), all.begin()))
            << static_cast<int>(format);
    }
}

}  // namespace
}  // namespace gambix
