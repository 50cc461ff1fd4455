// Over every file of the shared corpora: reading each game again by its
// recorded byte range gives the header lines and move text that reading the
// file game after game gave.
#include <gtest/gtest.h>

#include "corpus/corpus_groups.h"
#include "pgn/pgn.h"
#include "platform/platform.h"

namespace gambix {
namespace {

class GameRanges : public ::testing::TestWithParam<std::string> {};

TEST_P(GameRanges, RangeReadsMatchSequentialReads) {
    if (!testing::corpusRoot()) GTEST_SKIP() << testing::corpusMissingNotice;
    auto files = testing::corpusGroupFiles(GetParam());
    ASSERT_FALSE(files.empty()) << GetParam();
    long games = 0;
    for (const auto& file : files) {
        TextReader in;
        ASSERT_TRUE(in.open(file.string())) << file;
        platform::InputFile raw;
        ASSERT_TRUE(raw.open(file.string())) << file;
        PGNGameReader reader;
        Game read;
        Game ranged;
        long n = 0;
        while (reader.readNextGame(in, read)) {
            ++n;
            ASSERT_TRUE(reader.readGameRange(raw, read.gameStart, read.gameEnd, ranged))
                << file << " game " << n;
            ASSERT_EQ(ranged.headers.allLines(), read.headers.allLines()) << file << " game " << n;
            ASSERT_EQ(ranged.moveText, read.moveText) << file << " game " << n;
            ASSERT_EQ(read.headers.allLines()[0], '[');
        }
        EXPECT_FALSE(in.failed()) << file;
        games += n;
    }
    RecordProperty("games", std::to_string(games));
}

INSTANTIATE_TEST_SUITE_P(Corpus, GameRanges, ::testing::ValuesIn(testing::corpusGroups),
                         [](const auto& p) { return testing::groupTestName(p.param); });

}  // namespace
}  // namespace gambix
