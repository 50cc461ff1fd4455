// GameChunkReader against reading the file whole: the games read chunk by
// chunk (each chunk by a reader of its own, as a worker reads it) are the
// games a TextReader and PGNGameReader give over the whole file, with the
// same offsets, and the reading ends with the same failure. Tiny chunks
// make every fixture and corpus file cut in many places.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "corpus/corpus_groups.h"
#include "pgn/pgn.h"
#include "support_files/compressor.h"
#include "support_files/filter_fixtures.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

// How a reading ended: a failure as standard error would tell it.
struct Ending {
    bool failed = false;
    bool lineTooLong = false;
    std::string failure;
    bool operator==(const Ending&) const = default;
};

std::string failureText(const std::optional<platform::Failure>& failure) {
    if (!failure) return "";
    return std::string(failure->operation) + " " + failure->path + ": " + failure->text();
}

// The games of a file read whole, one at a time.
class WholeGames {
  public:
    WholeGames(const std::string& path, std::size_t lineLimit) : in_(lineLimit) {
        opened_ = static_cast<bool>(in_.open(path));
    }
    bool opened() const { return opened_; }
    bool next(Game& game) { return reader_.readNextGame(in_, game); }
    Ending ending() const { return {in_.failed(), in_.lineTooLong(), failureText(in_.failure())}; }

  private:
    TextReader in_;
    PGNGameReader reader_;
    bool opened_ = false;
};

// The games of a file read chunk by chunk; checks as it goes that the
// chunks follow each other without a gap and that only the last one fails.
class ChunkedGames {
  public:
    ChunkedGames(const std::string& path, std::size_t chunkSize, std::size_t lineLimit)
        : chunks_(chunkSize, lineLimit) {
        opened_ = static_cast<bool>(chunks_.open(path));
    }
    bool opened() const { return opened_; }
    long chunksRead() const { return count_; }

    bool next(Game& game) {
        while (true) {
            if (count_ > 0) {
                if (reader_.readNextGame(in_, game)) return true;
                EXPECT_EQ(in_.failed(), chunk_.failsAtEnd) << "chunk " << count_;
            }
            if (chunk_.failsAtEnd) {
                EXPECT_FALSE(chunks_.next(chunk_)) << "a chunk after the failing one";
                return false;
            }
            const std::int64_t expected = count_ == 0 ? -1 : chunk_.offset + chunk_.size;
            if (!chunks_.next(chunk_)) return false;
            if (expected >= 0) {
                EXPECT_EQ(chunk_.offset, expected) << "chunk " << count_ + 1;
            }
            EXPECT_GT(chunk_.size, 0u);
            ++count_;
            chunk_.openIn(in_);
        }
    }
    Ending ending() const {
        return {chunks_.failed(), chunks_.lineTooLong(), failureText(chunks_.failure())};
    }

  private:
    GameChunkReader chunks_;
    GameChunk chunk_;
    TextReader in_;
    PGNGameReader reader_;
    long count_ = 0;
    bool opened_ = false;
};

struct Compared {
    long games = 0;
    long chunks = 0;
};

// Reads the file both ways, game beside game; the first difference fails
// the test (and ends the comparison).
Compared compareReadings(const std::string& path, std::size_t chunkSize,
                         std::size_t lineLimit = longestLine) {
    const std::string where = path + " in chunks of " + std::to_string(chunkSize);
    Compared seen;
    WholeGames whole(path, lineLimit);
    ChunkedGames chunked(path, chunkSize, lineLimit);
    EXPECT_TRUE(whole.opened()) << where;
    EXPECT_TRUE(chunked.opened()) << where;
    if (!whole.opened() || !chunked.opened()) return seen;
    Game a;
    Game b;
    while (true) {
        const bool more = whole.next(a);
        const bool moreChunked = chunked.next(b);
        if (more != moreChunked) {
            ADD_FAILURE() << where << ": " << (more ? "fewer" : "more") << " games than "
                          << seen.games << " read whole";
            break;
        }
        if (!more) break;
        ++seen.games;
        const bool same = a.gameStart == b.gameStart && a.gameEnd == b.gameEnd &&
                          a.headers.allLines() == b.headers.allLines() && a.moveText == b.moveText;
        if (!same) {
            ADD_FAILURE() << where << ": game " << seen.games << " differs\nwhole:   ["
                          << a.gameStart << ", " << a.gameEnd << ") " << a.headers.allLines()
                          << a.moveText << "\nchunked: [" << b.gameStart << ", " << b.gameEnd
                          << ") " << b.headers.allLines() << b.moveText;
            break;
        }
    }
    EXPECT_EQ(chunked.ending(), whole.ending())
        << where << ": whole read ends with \"" << whole.ending().failure << "\", chunked with \""
        << chunked.ending().failure << "\"";
    seen.chunks = chunked.chunksRead();
    return seen;
}

constexpr std::size_t chunkSizes[] = {64, 1024, GameChunkReader::defaultChunkSize};

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// A game whose move text runs over many lines and several kilobytes.
std::string longGame() {
    std::string moves;
    for (int i = 1; i <= 400; ++i) moves += std::to_string(i) + ". Nf3 Nf6 " + (i % 8 ? "" : "\n");
    return "[Event \"long\"]\n[White \"W\"]\n\n" + moves + "*\n\n";
}

struct Fixture {
    const char* name;
    std::string text;
};

const std::string plainGames = repeated(
    "[Event \"e\"]\n[White \"A\"]\n[Black \"B\"]\n\n1. e4 e5 2. Nf3 Nc6 {a comment} 1-0\n\n", 20);

const std::vector<Fixture> fixtures = {
    {"plain", plainGames},
    {"CRLF", testing::withCrLf(plainGames)},
    {"LF CR LF between games", repeated("[Event \"e\"]\n\n1. d4 d5 *\n\r\n", 30)},
    {"byte order mark", "\xEF\xBB\xBF" + plainGames},
    {"byte order mark, then text", "\xEF\xBB\xBFnot a game\n\n" + plainGames},
    {"games glued without empty lines",
     repeated("[Event \"g\"]\n[Site \"s\"]\n1. e4 c5 *\n[Event \"h\"]\n1. d4 *\n", 25)},
    {"glued, CRLF",
     testing::withCrLf(repeated("[Event \"g\"]\n1. e4 c5 2. Nf3 *\n[Event \"h\"]\n1. c4 *\n", 25))},
    {"tags only", repeated("[Event \"t\"]\n[Round \"1\"]\n\n\n", 30) + "[Event \"u\"]\n"},
    {"tags only, glued", repeated("[Event \"t\"]\n[Round \"1\"]\n", 40)},
    {"brace comments over empty lines and tag lines",
     repeated("[Event \"c\"]\n\n1. e4 {a comment\n\nthat goes on\n[not a tag]\n\n\nstill} e5 "
              "{open\n[Event \"inside\"]\n} 2. Nf3 *\n\n",
              15)},
    {"comment left open before an empty line and a tag line",
     repeated("[Event \"o\"]\n\n1. e4 {never closed\n\n[Event \"next\"]\n\n1. d4 *\n\n", 15)},
    {"text before the first game", "a heading line\n\nsome words [in brackets]\n\n\n" + plainGames},
    {"empty lines before the move text", repeated("[Event \"m\"]\n\n\n\n1. e4 *\n\n", 30)},
    {"last line without LF", plainGames + "[Event \"z\"]\n\n1. e4 e5 1-0"},
    {"CR as last byte", plainGames + "[Event \"z\"]\n\n1. e4 e5 1-0\r"},
    {"CR and a tag line as the end", plainGames + "[Event \"z\"]\r"},
    {"stray CRs", repeated("[Event \"r\"]\r\r\n\r\n1. e4\r e5 *\r\r\n\r\n\r\n", 20)},
    {"a game larger than a chunk", plainGames + longGame() + plainGames + longGame()},
    {"a comment larger than a chunk", plainGames + "[Event \"big\"]\n\n1. e4 {" +
                                          repeated("words and more words\n", 200) + "} *\n\n" +
                                          plainGames},
    {"nothing but text", repeated("no game here\n\n", 30)},
    {"empty", ""},
    {"one byte", "["},
};

TEST(GameChunks, TrickyFilesGiveTheGamesOfTheWholeRead) {
    const testing::TempDir dir;
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        const std::string path = dir.file("db.pgn");
        testing::writeFile(path, fixture.text);
        for (const std::size_t size : chunkSizes) {
            const Compared seen = compareReadings(path, size);
            // The fixture is cut at all: tiny chunks make several of any
            // file of several games.
            if (size == 64 && fixture.text.size() > 1000 && seen.games > 2) {
                EXPECT_GT(seen.chunks, 2) << fixture.name;
            }
        }
    }
}

// Lines just below, at and above the limit, in every place a chunk can
// meet them: the reading stops where a TextReader with the same limit
// stops, with the same failure.
TEST(GameChunks, ALineBeyondTheLimitStopsWhereTheTextReaderStops) {
    constexpr std::size_t limit = 100;
    const testing::TempDir dir;
    const std::string path = dir.file("db.pgn");
    const std::string before = repeated("[Event \"e\"]\n\n1. e4 e5 1-0\n\n", 40);
    for (const std::size_t length : {limit - 2, limit - 1, limit, limit + 1, 5 * limit}) {
        const std::string line(length, 'x');
        const std::vector<Fixture> placed = {
            {"move line", before + "[Event \"l\"]\n\n1. e4 " + line + "\n\n" + before},
            {"move line, CRLF",
             testing::withCrLf(before + "[Event \"l\"]\n\n" + line + "\n\n") + before},
            {"tag line", before + "[Event \"" + line + "\"]\n\n1. e4 *\n\n" + before},
            {"first line", line + "\n\n" + before},
            {"last line without LF", before + "[Event \"l\"]\n\n" + line},
            {"last line ending in CR", before + "[Event \"l\"]\n\n" + line + "\r"},
            {"text between games", before + line + "\n\n" + before},
            {"in a comment over empty lines",
             before + "[Event \"l\"]\n\n1. e4 {\n\n" + line + "\n} *\n\n" + before},
        };
        for (const Fixture& fixture : placed) {
            SCOPED_TRACE(std::string(fixture.name) + ", " + std::to_string(length) + " bytes");
            testing::writeFile(path, fixture.text);
            for (const std::size_t size : {std::size_t{64}, std::size_t{1024}})
                compareReadings(path, size, limit);
        }
    }
    // The failure is the line's, as the whole read tells it.
    testing::writeFile(path, before + std::string(3 * limit, 'x') + "\n" + before);
    WholeGames whole(path, limit);
    Game game;
    while (whole.next(game)) {
    }
    EXPECT_TRUE(whole.ending().lineTooLong);
    EXPECT_NE(whole.ending().failure.find(lineTooLongText(limit)), std::string::npos)
        << whole.ending().failure;
}

// A compressed database cut in the middle: the games before the damage,
// then the failure, as the whole read gives them.
TEST(GameChunks, ACutCompressedFileFailsAsTheWholeReadFails) {
    const testing::TempDir dir;
    std::vector<testing::GameSpec> specs;
    for (int k = 0; k < 12000; ++k) {
        specs.push_back({.white = "White " + std::to_string(k),
                         .black = "Black " + std::to_string(k * 7 % 1000),
                         .eco = "B" + std::to_string(10 + k % 90),
                         .moves = "1. e4 c5 2. Nf3 d6 " + std::to_string(k % 3) + "-" +
                                  std::to_string(1 - k % 2)});
    }
    const std::string text = testing::databaseText(specs);
    for (platform::Compression format : {platform::Compression::gzip, platform::Compression::bzip2,
                                         platform::Compression::xz, platform::Compression::zstd}) {
        SCOPED_TRACE(static_cast<int>(format));
        const std::string whole = testing::compressed(format, text);
        ASSERT_FALSE(whole.empty());
        const std::string path = dir.file("db.pgn.z");
        testing::writeFile(path, whole);
        for (const std::size_t size : chunkSizes) compareReadings(path, size);

        testing::writeFile(path, whole.substr(0, whole.size() * 3 / 4));
        WholeGames cut(path, longestLine);
        Game game;
        long games = 0;
        while (cut.next(game)) ++games;
        ASSERT_TRUE(cut.ending().failed);
        ASSERT_GT(games, 100);
        for (const std::size_t size : chunkSizes) compareReadings(path, size);
    }
}

// Standard input in place of fd 0 for a while.
class StandardInputFrom {
  public:
    explicit StandardInputFrom(const std::string& path)
        : saved_(dup(0)), file_(open(path.c_str(), O_RDONLY)) {
        dup2(file_, 0);
    }
    ~StandardInputFrom() {
        dup2(saved_, 0);
        close(saved_);
        close(file_);
    }
    StandardInputFrom(const StandardInputFrom&) = delete;
    StandardInputFrom& operator=(const StandardInputFrom&) = delete;

  private:
    int saved_;
    int file_;
};

TEST(GameChunks, StandardInputIsCutAsTheFileIs) {
    const testing::TempDir dir;
    const std::string path = dir.file("db.pgn");
    testing::writeFile(path, repeated(plainGames, 4) + longGame() + testing::withCrLf(plainGames));
    std::vector<std::string> fromFile;
    {
        WholeGames whole(path, longestLine);
        Game game;
        while (whole.next(game))
            fromFile.push_back(std::string(game.headers.allLines()) + game.moveText);
    }
    for (const std::size_t size : {std::size_t{64}, std::size_t{1024}}) {
        const StandardInputFrom input(path);
        ChunkedGames chunked("-", size, longestLine);
        ASSERT_TRUE(chunked.opened());
        std::vector<std::string> fromInput;
        Game game;
        while (chunked.next(game))
            fromInput.push_back(std::string(game.headers.allLines()) + game.moveText);
        EXPECT_EQ(fromInput, fromFile) << size;
        EXPECT_EQ(chunked.ending(), Ending{}) << size;
        EXPECT_GT(chunked.chunksRead(), 4) << size;
    }
}

class GameChunksCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(GameChunksCorpus, EveryFileGivesTheGamesOfTheWholeRead) {
    if (!testing::corpusRoot()) GTEST_SKIP() << testing::corpusMissingNotice;
    const auto files = testing::corpusGroupFiles(GetParam());
    ASSERT_FALSE(files.empty()) << GetParam();
    for (const auto& file : files) {
        for (const std::size_t size : chunkSizes) compareReadings(file.string(), size);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, GameChunksCorpus, ::testing::ValuesIn(testing::corpusGroups),
                         [](const auto& p) { return testing::groupTestName(p.param); });

}  // namespace
}  // namespace gambix
