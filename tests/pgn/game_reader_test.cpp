/*
 * Exercises the splitting of a byte stream into games: where each one starts and ends, which lines
 * are headers and what text counts as moves. Nearly all tests pass their bytes through readAll,
 * which writes them to a temporary file, reads that sequentially, re-reads each game by its
 * offsets, and then hands the collected games to expectSameGamesInPlace for a pass over memory.
 * One input therefore checks three reading paths against each other, and the test itself only
 * compares the returned games with literals. Tests of tag values and of rejected ranges drive
 * PGNGameReader directly.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

// Holds copies of what one read produced, because the readers fill the same Game object again on
// the next call.
struct ReadGame {
    std::vector<std::string> headers;
    // Starts with one LF standing for the gap after the headers, so a game without moves has "\n"
    // here, not an empty string.
    std::string moveText;
    std::int64_t start;
    // Exclusive end offset, usable as the end of a readGameRange call. With CR LF line ends it
    // stops before the last LF, so the range then finishes on a lone CR.
    std::int64_t end;
};

// Each copied line keeps its closing LF, which is why the expected headers in the tests end in
// "\n".
std::vector<std::string> headerLines(const HeaderText& h) {
    std::vector<std::string> lines;
    for (int i = 0; i < h.lineCount(); ++i) lines.emplace_back(*h.lineAt(i));
    return lines;
}

// A move text read in place as readNextGame gives it: its first LF put
// before it, its line ends made LF, its last line given one.
std::string asReadMoveText(std::string_view inPlace) {
    std::string text = "\n";
    for (std::size_t i = 0; i < inPlace.size(); ++i) {
        // A CR is dropped only before an LF or as the very last byte. "1. e4\r\r\n*" thus loses
        // its second CR and keeps the first, giving "\n1. e4\r\n*\n".
        const bool lineEnd =
            inPlace[i] == '\r' && (i + 1 == inPlace.size() || inPlace[i + 1] == '\n');
        if (!lineEnd) text += inPlace[i];
    }
    // Empty input already ends in the LF put in front, so it stays "\n" and gets no second one.
    if (text.back() != '\n') text += '\n';
    return text;
}

// Checks that reading the bytes from memory with readNextGameInPlace gives
// the games of readNextGame, their move text in place.
void expectSameGamesInPlace(const std::string& bytes, const std::vector<ReadGame>& games) {
    TextReader in;
    in.openMemory(std::span<const char>(bytes.data(), bytes.size()), 0);
    PGNGameReader reader;
    Game game;
    std::string_view moves;
    std::size_t count = 0;
    while (reader.readNextGameInPlace(in, game, moves)) {
        // Guards the index below when the in-place pass finds too many games. The ASSERT returns
        // from this helper only, so readAll carries on and still returns its games.
        ASSERT_LT(count, games.size());
        const ReadGame& expected = games[count++];
        EXPECT_EQ(headerLines(game.headers), expected.headers);
        EXPECT_EQ(game.gameStart, expected.start);
        EXPECT_EQ(game.gameEnd, expected.end);
        // The in-place read delivers moves through the view alone and must leave the Game's own
        // string empty.
        EXPECT_TRUE(game.moveText.empty());
        // A non-empty view must lie wholly within the caller's bytes, which shows that nothing was
        // copied. An empty view is exempt, as its pointer need not point there.
        if (!moves.empty()) {
            EXPECT_GE(moves.data(), bytes.data());
            EXPECT_LE(moves.data() + moves.size(), bytes.data() + bytes.size());
        }
        EXPECT_EQ(asReadMoveText(moves), expected.moveText);
    }
    // Catches a pass that stopped too early; the check in the loop catches only extra games.
    EXPECT_EQ(count, games.size());
}

// Reads every game of the bytes with readNextGame, and checks that reading
// each game's range, or the bytes in place, gives the same header lines
// and move text.
std::vector<ReadGame> readAll(const std::string& bytes) {
    testing::TempDir dir;
    testing::writeFile(dir.file("g.pgn"), bytes);
    TextReader in;
    // EXPECT is used here because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(in.open(dir.file("g.pgn")));
    // A second handle on the same file, so that range reads between two readNextGame calls do not
    // go through the sequential reader's input.
    platform::InputFile raw;
    EXPECT_TRUE(raw.open(dir.file("g.pgn")));
    PGNGameReader reader;
    Game read;
    Game ranged;
    std::vector<ReadGame> games;
    while (reader.readNextGame(in, read)) {
        games.push_back({headerLines(read.headers), read.moveText, read.gameStart, read.gameEnd});
        // The same reader object serves both calls in turn, so this also checks that a range read
        // does not disturb the sequential one. The result goes into its own Game to leave the
        // sequential one intact.
        EXPECT_TRUE(reader.readGameRange(raw, read.gameStart, read.gameEnd, ranged));
        EXPECT_EQ(headerLines(ranged.headers), games.back().headers);
        EXPECT_EQ(ranged.moveText, games.back().moveText);
    }
    expectSameGamesInPlace(bytes, games);
    return games;
}

TEST(PGNGameReader, TwoCrLfGamesAndTheirOffsets) {
    std::string text = testing::withCrLf(
        "[Event \"a\"]\n[Result \"1-0\"]\n\n1. e4 e5\n2. Nf3 1-0\n\n[Event \"b\"]\n\n1. d4 *\n\n");
    auto games = readAll(text);
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].headers,
              (std::vector<std::string>{"[Event \"a\"]\n", "[Result \"1-0\"]\n"}));
    EXPECT_EQ(games[0].moveText, "\n1. e4 e5\n2. Nf3 1-0\n");
    EXPECT_EQ(games[0].start, 0);
    // gameEnd is the LF that ends the last move line.
    EXPECT_EQ(text[static_cast<std::size_t>(games[0].end)], '\n');
    EXPECT_EQ(text[static_cast<std::size_t>(games[0].end) - 1], '\r');
    // From the LF at gameEnd, the empty line's CR and LF are at +1 and +2, so the next '[' is at
    // +3.
    EXPECT_EQ(games[1].start, games[0].end + 3);
    EXPECT_EQ(games[1].moveText, "\n1. d4 *\n");
}

TEST(PGNGameReader, LineEndsGiveTheSameGames) {
    std::string lf = "[Event \"a\"]\n\n1. e4 1-0\n\n[Event \"b\"]\n\n1. d4 0-1\n";
    // Mixes both line ends within one file, even between a header and the empty line after it, and
    // leaves the last line without any end.
    std::string mixed = "[Event \"a\"]\r\n\n1. e4 1-0\r\n\r\n[Event \"b\"]\n\r\n1. d4 0-1";
    for (const auto& bytes : {lf, testing::withCrLf(lf), mixed}) {
        auto games = readAll(bytes);
        ASSERT_EQ(games.size(), 2u);
        EXPECT_EQ(games[0].headers[0], "[Event \"a\"]\n");
        EXPECT_EQ(games[0].moveText, "\n1. e4 1-0\n");
        EXPECT_EQ(games[1].moveText, "\n1. d4 0-1\n");
    }
    // On LF files gameEnd lies just after the last line's LF.
    auto games = readAll(lf);
    // find gives the index of the LF ending the move line, so adding 1 gives the offset where the
    // empty line begins.
    EXPECT_EQ(games[0].end, static_cast<std::int64_t>(lf.find("\n\n[Event \"b\"]") + 1));
}

TEST(PGNGameReader, GameBoundaries) {
    struct Case {
        const char* name;
        std::string bytes;
        // One entry per expected game, parallel to headerCounts; its size is also the expected
        // number of games.
        std::vector<std::string> moveTexts;
        std::vector<std::size_t> headerCounts;
    };
    // The cases fix these rules. Text before the first tag line is skipped. Outside a brace
    // comment, moves end at an empty line or at a line opening with a bracket, and a line of
    // spaces does not count as empty. Inside a comment both are move text, until a tag line
    // follows an empty line: then the comment is taken as unclosed and the empty lines before the
    // tags are left out. That is why "[%clk" directly after a comment line stays in the moves.
    const std::vector<Case> cases = {
        {"preamble skipped", "junk\n\n  text\n[E \"a\"]\n\n1. e4 *\n", {"\n1. e4 *\n"}, {1}},
        {"moves right after the tags", "[E \"a\"]\n1. e4 *\n", {"\n1. e4 *\n"}, {1}},
        {"several empty lines before moves", "[E \"a\"]\n\n\n\n1. e4 *\n", {"\n1. e4 *\n"}, {1}},
        {"blank-only line stays in the moves",
         "[E \"a\"]\n\n1. e4\n   \ne5 *\n",
         {"\n1. e4\n   \ne5 *\n"},
         {1}},
        {"two empty lines between games",
         "[E \"a\"]\n\n1. e4 *\n\n\n[E \"b\"]\n\n1. d4 *\n",
         {"\n1. e4 *\n", "\n1. d4 *\n"},
         {1, 1}},
        {"game without moves before the next",
         "[E \"a\"]\n\n[E \"b\"]\n\n1. d4 *\n",
         {"\n", "\n1. d4 *\n"},
         {1, 1}},
        {"tags only at the end", "[E \"a\"]\n[F \"b\"]\n", {"\n"}, {2}},
        {"tags and empty line at the end", "[E \"a\"]\n\n", {"\n"}, {1}},
        {"games joined without empty line",
         "[E \"a\"]\n\n1. e4 *\n[E \"b\"]\n\n1. d4 *\n",
         {"\n1. e4 *\n", "\n1. d4 *\n"},
         {1, 1}},
        {"bracket line inside a brace comment is move text",
         "[E \"a\"]\n\n1. e4 {a clock\n[%clk 0:01:00]} e5 *\n",
         {"\n1. e4 {a clock\n[%clk 0:01:00]} e5 *\n"},
         {1}},
        {"comment closed before the bracket line",
         "[E \"a\"]\n\n1. e4 {c} e5\n[E \"b\"]\n\n1. d4 *\n",
         {"\n1. e4 {c} e5\n", "\n1. d4 *\n"},
         {1, 1}},
        {"empty lines inside a brace comment are move text",
         "[E \"a\"]\n\n1. e4 {long\n\n\nnote} e5 *\n\n[E \"b\"]\n\n1. d4 *\n",
         {"\n1. e4 {long\n\n\nnote} e5 *\n", "\n1. d4 *\n"},
         {1, 1}},
        {"CR LF empty line inside a brace comment",
         "[E \"a\"]\r\n\r\n1. e4 {long\r\n\r\nnote} e5 *\r\n",
         {"\n1. e4 {long\n\nnote} e5 *\n"},
         {1}},
        {"unclosed comment ends before the next game's tags",
         "[E \"a\"]\n\n1. e4 {open\n\n[E \"b\"]\n\n1. d4 *\n",
         {"\n1. e4 {open\n", "\n1. d4 *\n"},
         {1, 1}},
        {"unclosed comment, empty lines, text, then the next game",
         "[E \"a\"]\n\n1. e4 {open\n\nmore\n\n\n[E \"b\"]\n\n1. d4 *\n",
         {"\n1. e4 {open\n\nmore\n", "\n1. d4 *\n"},
         {1, 1}},
        {"unclosed comment, empty lines at the end",
         "[E \"a\"]\n\n1. e4 {open\n\n\n",
         {"\n1. e4 {open\n"},
         {1}},
        {"closed comment: text after an empty line is skipped",
         "[E \"a\"]\n\n1. e4 {c} *\n\nnote\n\n[E \"b\"]\n\n1. d4 *\n",
         {"\n1. e4 {c} *\n", "\n1. d4 *\n"},
         {1, 1}},
        {"last game without final line end", "[E \"a\"]\n\n1. e4 *", {"\n1. e4 *\n"}, {1}},
        {"last line ended by a CR alone", "[E \"a\"]\n\n1. e4 *\r", {"\n1. e4 *\n"}, {1}},
        {"a CR within a line is kept", "[E \"a\"]\n\n1. e4\r\r\n*\n", {"\n1. e4\r\n*\n"}, {1}},
        {"no header lines at all", "1. e4 e5 *\n", {}, {}},
        {"empty file", "", {}, {}},
    };
    for (const auto& c : cases) {
        auto games = readAll(c.bytes);
        // Stops the test before a wrong game count could index past the expected vectors; the case
        // name tells which input failed.
        ASSERT_EQ(games.size(), c.moveTexts.size()) << c.name;
        for (std::size_t i = 0; i < games.size(); ++i) {
            EXPECT_EQ(games[i].moveText, c.moveTexts[i]) << c.name << " game " << i;
            EXPECT_EQ(games[i].headers.size(), c.headerCounts[i]) << c.name << " game " << i;
        }
    }
}

// Uses 200 long tags and about a megabyte of moves, so that text lost or doubled where a reader
// refills or grows a buffer would show up in the sizes.
TEST(PGNGameReader, NothingIsDroppedByBufferSizes) {
    std::string bytes;
    for (int i = 0; i < 200; ++i)
        bytes += "[Tag" + std::to_string(i) + " \"" + std::string(600, 'v') + "\"]\r\n";
    bytes += "\r\n";
    std::string moves;
    for (int i = 0; i < 1000; ++i) moves += std::string(1000, 'm') + "\r\n";
    bytes += moves + "\r\n";
    auto games = readAll(bytes);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].headers.size(), 200u);
    // Around the 600 value bytes stand 12 more: "[Tag199", a space and a quote make 9, then a
    // quote, a bracket and the LF.
    EXPECT_EQ(games[0].headers[199].size(), 600u + 12u);
    // One leading LF, then 1000 lines of 1000 letters, each with its CR LF reduced to a single LF.
    EXPECT_EQ(games[0].moveText.size(), 1u + 1000u * 1001u);
}

TEST(PGNGameReader, NulAndHighBytesAreKept) {
    // The explicit length is needed because the string constructor would otherwise stop at the
    // first NUL. The 26 bytes are 14 of header line, 1 for the empty line and 11 of moves.
    std::string bytes = std::string("[White \"a\0b\"]\n\n1. e4 \xff\0 *\n", 26);
    auto games = readAll(bytes);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].headers[0], std::string("[White \"a\0b\"]\n", 14));
    EXPECT_EQ(games[0].moveText, std::string("\n1. e4 \xff\0 *\n", 12));
}

TEST(PGNGameReader, TagValuesComeFromTheGameJustRead) {
    testing::TempDir dir;
    testing::writeFile(dir.file("g.pgn"), "[White \"A\"]\n\n*\n\n[Black \"B\"]\n\n*\n");
    TextReader in;
    ASSERT_TRUE(in.open(dir.file("g.pgn")));
    PGNGameReader reader;
    Game game;
    ASSERT_TRUE(reader.readNextGame(in, game));
    EXPECT_EQ(game.headers.white, "A");
    ASSERT_TRUE(reader.readNextGame(in, game));
    // The second game has no White tag, so the value from the first must be cleared although the
    // same Game object is reused.
    EXPECT_EQ(game.headers.white, "");
    EXPECT_EQ(game.headers.black, "B");
    EXPECT_FALSE(reader.readNextGame(in, game));
    EXPECT_EQ(game.headers.black, "B");  // a failed read keeps the game
}

TEST(PGNGameReader, BadRanges) {
    testing::TempDir dir;
    testing::writeFile(dir.file("g.pgn"), "[E \"a\"]\n\n1. e4 *\n");
    platform::InputFile raw;
    ASSERT_TRUE(raw.open(dir.file("g.pgn")));
    PGNGameReader reader;
    Game game;
    // The first two ranges are empty and reversed; both must be refused.
    EXPECT_FALSE(reader.readGameRange(raw, 5, 5, game));
    EXPECT_FALSE(reader.readGameRange(raw, 5, 2, game));
    EXPECT_FALSE(reader.readGameRange(raw, 0, 1000, game));  // past the end
    // Offset 9 is where the moves begin, after 8 bytes of header line and the empty line's LF, so
    // the range holds no tag line.
    EXPECT_FALSE(reader.readGameRange(raw, 9, 16, game));    // no game in it
    // The file is 17 bytes long, so an end equal to the file size is still valid.
    EXPECT_TRUE(reader.readGameRange(raw, 0, 17, game));
    EXPECT_EQ(game.moveText, "\n1. e4 *\n");
}

}  // namespace
}  // namespace gambix
