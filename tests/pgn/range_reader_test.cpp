// BlockRangeReader against PGNGameReader::readGameRange, which reads one
// range at a time: the same answer for every range, in whatever order the
// ranges come and however they lie against the reader's 8 MiB blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

using testing::TempDir;
using testing::writeFile;

constexpr std::int64_t blockBytes = 8 << 20;

struct Range {
    std::int64_t start;
    std::int64_t end;
};

// The game ranges of a file, as readNextGame finds them.
std::vector<Range> gameRanges(const std::string& path) {
    std::vector<Range> ranges;
    TextReader in;
    EXPECT_TRUE(in.open(path));
    PGNGameReader reader;
    Game game;
    while (reader.readNextGame(in, game)) ranges.push_back({game.gameStart, game.gameEnd});
    return ranges;
}

// Reads the ranges in the order given through one BlockRangeReader and
// checks each answer against readGameRange.
void expectSameAsSingleReads(const std::string& path, const std::vector<Range>& ranges) {
    platform::InputFile blocks;
    platform::InputFile single;
    ASSERT_TRUE(blocks.open(path));
    ASSERT_TRUE(single.open(path));
    BlockRangeReader reader(blocks);
    PGNGameReader singleReader;
    Game viaBlocks;
    Game expected;
    for (const Range& range : ranges) {
        SCOPED_TRACE(std::to_string(range.start) + ".." + std::to_string(range.end));
        const bool expectedRead =
            singleReader.readGameRange(single, range.start, range.end, expected);
        ASSERT_EQ(reader.read(viaBlocks, range.start, range.end), expectedRead);
        if (!expectedRead) continue;
        EXPECT_EQ(viaBlocks.headers.allLines(), expected.headers.allLines());
        EXPECT_EQ(viaBlocks.moveText, expected.moveText);
    }
}

std::string game(int number, std::size_t commentBytes = 0) {
    return "[Event \"E" + std::to_string(number) + "\"]\r\n[White \"W\"]\r\n\r\n1. e4 {" +
           std::string(commentBytes, 'c') + "} e5 1-0\r\n\r\n";
}

TEST(BlockRangeReader, ReadsRangesInAnyOrder) {
    TempDir dir;
    const std::string path = dir.file("g.pgn");
    std::string text;
    for (int k = 0; k < 6; ++k) text += game(k, static_cast<std::size_t>(k) * 7);
    writeFile(path, text);
    const std::vector<Range> ranges = gameRanges(path);
    ASSERT_EQ(ranges.size(), 6u);
    expectSameAsSingleReads(path, ranges);
    expectSameAsSingleReads(path, {ranges.rbegin(), ranges.rend()});
    expectSameAsSingleReads(path, {ranges[3], ranges[1], ranges[5], ranges[0], ranges[3]});
}

TEST(BlockRangeReader, RangesThatHoldNoGameFailAsSingleReadsDo) {
    TempDir dir;
    const std::string path = dir.file("g.pgn");
    writeFile(path, game(1) + "no tags here\r\n\r\n" + game(2));
    const std::vector<Range> games = gameRanges(path);
    ASSERT_EQ(games.size(), 2u);
    const auto size = static_cast<std::int64_t>(game(1).size() + 18 + game(2).size());
    const std::vector<Range> ranges = {
        {0, 0},                                  // empty
        {10, 5},                                 // reversed
        {-1, games[0].end},                      // before the file
        {games[0].end + 3, games[1].start - 1},  // text without a game
        {games[1].start, size + 1},              // beyond the end of the file
        {size, size + 10},                       // wholly beyond it
        games[1],                                // and a game still reads after them
        games[0],
    };
    expectSameAsSingleReads(path, ranges);
}

// A game longer than a block, and games on either side of block
// boundaries: the block is read anew wherever a range does not fit.
TEST(BlockRangeReader, RangesLongerThanABlockAndAcrossItsEnd) {
    TempDir dir;
    const std::string path = dir.file("g.pgn");
    std::string text = game(0);
    text += game(1, static_cast<std::size_t>(blockBytes) + 1000);  // over 8 MiB
    text += game(2);
    // Games up to within one of them of the end of the block that begins
    // at game 3, then a longer one that straddles that end.
    const std::size_t third = text.size();
    text += game(3);
    const std::size_t blockEnd = third + static_cast<std::size_t>(blockBytes);
    while (text.size() + game(4, 4000).size() < blockEnd) text += game(4, 4000);
    text += game(5, 8000);
    text += game(6);
    writeFile(path, text);
    const std::vector<Range> ranges = gameRanges(path);
    ASSERT_GT(ranges[1].end - ranges[1].start, blockBytes);
    const Range& straddling = ranges[ranges.size() - 2];
    ASSERT_LT(straddling.start, ranges[3].start + blockBytes);
    ASSERT_GT(straddling.end, ranges[3].start + blockBytes);
    expectSameAsSingleReads(path, ranges);
    expectSameAsSingleReads(path, {ranges.rbegin(), ranges.rend()});
    expectSameAsSingleReads(path, {ranges[2], ranges[1], ranges[0], ranges[3], straddling});
}

}  // namespace
}  // namespace gambix
