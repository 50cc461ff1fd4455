// GameChunkReader against reading the file whole: the games read chunk by
// chunk (each chunk by a reader of its own, as a worker reads it) are the
// games a TextReader and PGNGameReader give over the whole file, with the
// same offsets, and the reading ends with the same failure, on one thread
// and on sixteen. Tiny chunks make every fixture and corpus file cut in
// many places.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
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

// The games of one chunk, read by a reader of its own as a worker reads
// them; the slots keep their games for the next chunks.
struct ChunkGames {
    std::vector<Game> games;
    std::size_t count = 0;
    bool failed = false;

    void read(const GameChunk& chunk) {
        TextReader in;
        chunk.openIn(in);
        PGNGameReader reader;
        count = 0;
        while (true) {
            if (games.size() == count) games.emplace_back();
            if (!reader.readNextGame(in, games[count])) break;
            ++count;
        }
        failed = in.failed();
    }
};

std::string gameText(const Game& game) {
    return "[" + std::to_string(game.gameStart) + ", " + std::to_string(game.gameEnd) + ") " +
           std::string(game.headers.allLines()) + game.moveText;
}

struct Compared {
    long games = 0;
    long chunks = 0;
    Ending ending;  // the chunked reading's
};

// Reads the file whole and, as the commands do, chunk by chunk on the given
// threads (the chunks of chunkedPath, the file itself unless named), and
// compares game beside game in the chunks' order; the first difference
// fails the test and ends the run. On the way: the chunks follow each
// other without a gap, and only the last one may fail.
Compared compareReadings(const std::string& path, std::size_t chunkSize, int threads,
                         std::size_t lineLimit = longestLine, std::string chunkedPath = "",
                         const std::function<void()>& afterOpen = {}) {
    if (chunkedPath.empty()) chunkedPath = path;
    const std::string where = chunkedPath + " in chunks of " + std::to_string(chunkSize) + " on " +
                              std::to_string(threads) + " threads";
    Compared seen;
    GameChunkReader chunks(chunkSize, lineLimit);
    const bool opened = static_cast<bool>(chunks.open(chunkedPath));
    if (afterOpen) afterOpen();
    WholeGames whole(path, lineLimit);
    EXPECT_TRUE(whole.opened()) << where;
    EXPECT_TRUE(opened) << where;
    if (!whole.opened() || !opened) return seen;
    const testing::ThreadCount running(threads);
    std::string problem;
    std::int64_t expectedOffset = -1;
    bool failedBefore = false;
    Game a;
    forEachGameChunk<ChunkGames>(
        chunks, [](const GameChunk& chunk, ChunkGames& read) { read.read(chunk); },
        [&](const GameChunk& chunk, ChunkGames& read) {
            ++seen.chunks;
            const std::string which = "chunk " + std::to_string(seen.chunks) + " at " +
                                      std::to_string(chunk.offset) + ": ";
            if (failedBefore) problem = which + "a chunk after the one that failed";
            if (expectedOffset >= 0 && chunk.offset != expectedOffset)
                problem = which + "a gap or overlap, the chunk before ended at " +
                          std::to_string(expectedOffset);
            if (read.failed != chunk.failsAtEnd) problem = which + "its reader fails unlike it";
            if (!problem.empty()) return false;
            expectedOffset = chunk.offset + static_cast<std::int64_t>(chunk.size);
            failedBefore = chunk.failsAtEnd;
            for (std::size_t k = 0; k < read.count; ++k) {
                const Game& b = read.games[k];
                if (!whole.next(a)) {
                    problem =
                        which + "more games than the " + std::to_string(seen.games) + " read whole";
                    return false;
                }
                ++seen.games;
                if (gameText(a) != gameText(b)) {
                    problem = which + "game " + std::to_string(seen.games) +
                              " differs\nwhole:   " + gameText(a) + "\nchunked: " + gameText(b);
                    return false;
                }
            }
            return true;
        });
    if (!problem.empty()) {
        ADD_FAILURE() << where << ": " << problem;
        return seen;
    }
    if (whole.next(a))
        ADD_FAILURE() << where << ": fewer games than read whole: " << seen.games
                      << ", the next one\n"
                      << gameText(a);
    const Ending chunkedEnding{chunks.failed(), chunks.lineTooLong(),
                               failureText(chunks.failure())};
    seen.ending = chunkedEnding;
    EXPECT_EQ(chunkedEnding, whole.ending())
        << where << ": whole read ends with \"" << whole.ending().failure << "\", chunked with \""
        << chunkedEnding.failure << "\"";
    return seen;
}

constexpr std::size_t chunkSizes[] = {64, 1024, GameChunkReader::defaultChunkSize};
constexpr int threadCounts[] = {1, 16};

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
    // Tiny chunks cut it in several places (the end of a plain file with
    // no cut ahead is read where it lies in one chunk).
    bool cutInPlaces = true;
};

const std::string plainGames = repeated(
    "[Event \"e\"]\n[White \"A\"]\n[Black \"B\"]\n\n1. e4 e5 2. Nf3 Nc6 {a comment} 1-0\n\n", 20);

// Games without empty lines between them, more than a plain file's cuts are
// looked for ahead (16 KiB): they are cut where the game reader finds them.
const std::string gluedGames =
    repeated("[Event \"g\"]\n[Site \"s\"]\n1. e4 c5 *\n[Event \"h\"]\n1. d4 *\n", 400);

const std::vector<Fixture> fixtures = {
    {"plain", plainGames},
    {"CRLF", testing::withCrLf(plainGames)},
    {"LF CR LF between games", repeated("[Event \"e\"]\n\n1. d4 d5 *\n\r\n", 30)},
    {"byte order mark", "\xEF\xBB\xBF" + plainGames},
    {"byte order mark, then text", "\xEF\xBB\xBFnot a game\n\n" + plainGames},
    {"games glued without empty lines", gluedGames},
    {"glued, CRLF", testing::withCrLf(gluedGames)},
    {"plain, then glued, then plain", repeated(plainGames, 3) + gluedGames + plainGames},
    {"a few glued games",
     repeated("[Event \"g\"]\n1. e4 c5 2. Nf3 *\n[Event \"h\"]\n1. c4 *\n", 25), false},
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
            for (const int threads : threadCounts) {
                const Compared seen = compareReadings(path, size, threads);
                // The fixture is cut at all: tiny chunks make several of
                // any file of several games.
                if (size == 64 && fixture.cutInPlaces && fixture.text.size() > 1000 &&
                    seen.games > 2) {
                    EXPECT_GT(seen.chunks, 2) << fixture.name;
                }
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
            for (const std::size_t size : {std::size_t{64}, std::size_t{1024}}) {
                for (const int threads : threadCounts) {
                    const Compared seen = compareReadings(path, size, threads, limit);
                    // Such a line, with its LF, is beyond the limit wherever
                    // it stands.
                    if (length >= limit) {
                        EXPECT_TRUE(seen.ending.lineTooLong);
                    }
                }
            }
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
    // Compressed files are read in turn as standard input is: chunks of a
    // kilobyte cut it in a thousand places.
    constexpr std::size_t compressedChunkSizes[] = {1024, GameChunkReader::defaultChunkSize};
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
        for (const std::size_t size : compressedChunkSizes) {
            for (const int threads : threadCounts) compareReadings(path, size, threads);
        }

        testing::writeFile(path, whole.substr(0, whole.size() * 3 / 4));
        WholeGames cut(path, longestLine);
        Game game;
        long games = 0;
        while (cut.next(game)) ++games;
        ASSERT_TRUE(cut.ending().failed);
        ASSERT_GT(games, 100);
        for (const std::size_t size : compressedChunkSizes) {
            for (const int threads : threadCounts) compareReadings(path, size, threads);
        }
    }
}

// A file that becomes shorter once it is opened (rewritten by another
// program) gives the games of what is left, as the whole read of it does.
TEST(GameChunks, AFileCutShortWhileReadGivesTheGamesLeft) {
    const testing::TempDir dir;
    const std::string path = dir.file("db.pgn");
    const std::string text = repeated(plainGames, 40);
    for (const std::size_t keep : {text.size() / 2, text.size() / 2 + 30, std::size_t{1000}}) {
        for (const int threads : threadCounts) {
            testing::writeFile(path, text);
            const Compared seen = compareReadings(path, 1024, threads, longestLine, "", [&] {
                std::filesystem::resize_file(path, keep);
            });
            EXPECT_GT(seen.games, 0) << keep;
        }
    }
}

// The same when the file becomes shorter between the cutting of a chunk
// and the reading of its bytes: that chunk ends the reading, with what is
// left of it and no failure.
TEST(GameChunks, AChunkCutShortBeforeItIsLoadedEndsTheReading) {
    const testing::TempDir dir;
    const std::string path = dir.file("db.pgn");
    const std::string text = repeated(plainGames, 40);
    for (const std::size_t keep : {std::size_t{300}, std::size_t{700}, std::size_t{1000}}) {
        SCOPED_TRACE(keep);
        testing::writeFile(path, text);
        GameChunkReader chunks(1024);
        ASSERT_TRUE(chunks.open(path));
        GameChunk first;
        ASSERT_TRUE(chunks.next(first));
        ASSERT_EQ(first.offset, 0);
        ASSERT_GT(first.unread, keep) << "the chunk is to be read where it lies";
        std::filesystem::resize_file(path, keep);
        chunks.load(first);
        EXPECT_EQ(first.size, keep);
        EXPECT_FALSE(chunks.settle(first));
        ChunkGames read;
        read.read(first);
        WholeGames whole(path, longestLine);
        Game game;
        std::size_t k = 0;
        while (whole.next(game)) {
            ASSERT_LT(k, read.count);
            EXPECT_EQ(gameText(read.games[k]), gameText(game)) << "game " << k + 1;
            ++k;
        }
        EXPECT_EQ(k, read.count);
        EXPECT_FALSE(chunks.failed());
        EXPECT_FALSE(read.failed);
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
    for (const std::size_t size : {std::size_t{64}, std::size_t{1024}}) {
        for (const int threads : threadCounts) {
            const StandardInputFrom input(path);
            const Compared seen = compareReadings(path, size, threads, longestLine, "-");
            EXPECT_GT(seen.chunks, 4) << size;
        }
    }
}

// The plan of a run cut into tasks: the file cut where its reader cuts
// chunks of the plan's size, each range then read by a task's reader (in
// chunks of its own size), gives game for game, with the same offsets, the
// games of the whole read, and the range where reading fails ends as the
// whole read ends (the ranges after it are not read, as the merge passes
// over them). Returns how many ranges there were.
std::size_t compareRanges(const std::string& path, std::size_t planSize, std::size_t taskSize) {
    const std::string where = path + " planned in " + std::to_string(planSize) + " bytes";
    GameChunkReader planner(planSize);
    if (!planner.open(path) || !planner.readsInPlace()) return 0;
    std::vector<std::int64_t> bounds = planner.rangeCuts();
    const std::int64_t size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    bounds.insert(bounds.begin(), 0);
    bounds.push_back(size);
    WholeGames whole(path, longestLine);
    EXPECT_TRUE(whole.opened()) << where;
    PartWriter unused;
    Game a;
    long games = 0;
    Ending ending;
    for (std::size_t r = 0; r + 1 < bounds.size(); ++r) {
        EXPECT_LT(bounds[r], bounds[r + 1]) << where << ": range " << r;
        setTaskRange({path, bounds[r], bounds[r + 1]}, unused);
        GameChunkReader chunks(taskSize);
        EXPECT_TRUE(chunks.open(path)) << where;
        EXPECT_TRUE(chunks.readsTaskRange()) << where;
        std::string problem;
        forEachGameChunk<ChunkGames>(
            chunks, [](const GameChunk& chunk, ChunkGames& read) { read.read(chunk); },
            [&](const GameChunk&, ChunkGames& read) {
                for (std::size_t k = 0; k < read.count && problem.empty(); ++k) {
                    ++games;
                    if (!whole.next(a)) {
                        problem = "more games than read whole";
                    } else if (gameText(a) != gameText(read.games[k])) {
                        problem = "game " + std::to_string(games) +
                                  " differs\nwhole: " + gameText(a) +
                                  "\nrange: " + gameText(read.games[k]);
                    }
                }
                return problem.empty();
            });
        clearTaskRange();
        if (!problem.empty()) {
            ADD_FAILURE() << where << ", range " << r << " [" << bounds[r] << ", " << bounds[r + 1]
                          << "): " << problem;
            return bounds.size() - 1;
        }
        ending = {chunks.failed(), chunks.lineTooLong(), failureText(chunks.failure())};
        if (ending.failed) break;
    }
    EXPECT_FALSE(whole.next(a)) << where << ": fewer games than read whole: " << games;
    EXPECT_EQ(ending, whole.ending()) << where;
    return bounds.size() - 1;
}

TEST(GameChunkRanges, TrickyFilesPlannedInRangesGiveTheGamesOfTheWholeRead) {
    const testing::TempDir dir;
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        const std::string path = dir.file("db.pgn");
        testing::writeFile(path, fixture.text);
        for (const std::size_t planSize : {std::size_t{64}, std::size_t{700}, std::size_t{5000}}) {
            const std::size_t ranges = compareRanges(path, planSize, 64);
            // Cut at all: small ranges make several of any file of many games.
            if (planSize == 64 && fixture.cutInPlaces && fixture.text.size() > 1000) {
                EXPECT_GT(ranges, 2U) << fixture.name;
            }
        }
    }
}

TEST(GameChunkRanges, ALineBeyondTheLimitEndsTheRangeItIsIn) {
    const testing::TempDir dir;
    const std::string path = dir.file("db.pgn");
    // A line of 64 MiB + 1 among plain games: the reading stops there, in
    // whichever range it falls, as the whole read stops.
    testing::writeFile(path, plainGames + "[Event \"x\"]\n\n" + std::string(longestLine, 'a') +
                                 "\n\n" + plainGames);
    EXPECT_GT(compareRanges(path, 256, GameChunkReader::defaultChunkSize), 2U);
}

class GameChunksCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(GameChunksCorpus, EveryFileGivesTheGamesOfTheWholeRead) {
    if (!testing::corpusRoot()) GTEST_SKIP() << testing::corpusMissingNotice;
    const auto files = testing::corpusGroupFiles(GetParam());
    ASSERT_FALSE(files.empty()) << GetParam();
    for (const auto& file : files) {
        for (const std::size_t size : chunkSizes) {
            for (const int threads : threadCounts) compareReadings(file.string(), size, threads);
        }
    }
}

TEST_P(GameChunksCorpus, EveryFilePlannedInRangesGivesTheGamesOfTheWholeRead) {
    if (!testing::corpusRoot()) GTEST_SKIP() << testing::corpusMissingNotice;
    for (const auto& file : testing::corpusGroupFiles(GetParam())) {
        for (const std::size_t planSize : {std::size_t{4096}, std::size_t{1} << 20})
            compareRanges(file.string(), planSize, GameChunkReader::defaultChunkSize);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, GameChunksCorpus, ::testing::ValuesIn(testing::corpusGroups),
                         [](const auto& p) { return testing::groupTestName(p.param); });

}  // namespace
}  // namespace gambix
