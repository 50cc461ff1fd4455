// Survivors copied from the database's bytes must come out exactly as
// writing each game read from its range gives it, whatever the layout of
// its lines; the layouts that allow it are copied, the others read.
#include "commands/indexing/survivor_copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::withCrLf;
using testing::writeFile;

struct Layout {
    const char* name;
    std::string text;  // one game with LF line ends, followed by one empty line
    bool copied;       // its range copies as read
};

const std::vector<Layout>& layouts() {
    static const std::vector<Layout> all = {
        {"plain", "[Event \"a\"]\n[White \"w\"]\n\n1. e4 e5 2. Nf3\nNc6 1-0\n\n", true},
        {"one move line", "[Event \"b\"]\n\n1. d4 *\n\n", true},
        {"no empty line after the headers", "[Event \"c\"]\n1. c4 *\n\n", false},
        {"two empty lines after the headers", "[Event \"d\"]\n\n\n1. f4 *\n\n", false},
        {"empty line in a comment", "[Event \"e\"]\n\n1. e4 {a\n\nb} e5 *\n\n", false},
        {"bracket line in a comment", "[Event \"f\"]\n\n1. e4 {a\n[b]} e5 *\n\n", false},
        {"lone CR in a header", "[Event \"g\rh\"]\n\n1. e4 *\n\n", false},
        {"lone CR in the moves", "[Event \"i\"]\n\n1. e4\re5 *\n\n", false},
        {"no moves", "[Event \"j\"]\n[White \"x\"]\n\n", false},
        {"long game",
         "[Event \"k\"]\n\n" + std::string(300, 'x') + "\n" + std::string(70, 'y') + "\n\n", true},
    };
    return all;
}

struct Range {
    std::int64_t start;
    std::int64_t end;
};

std::vector<Range> rangesOf(const std::string& path) {
    std::vector<Range> ranges;
    TextReader in;
    EXPECT_TRUE(in.open(path));
    PGNGameReader reader;
    Game game;
    while (reader.readNextGame(in, game)) ranges.push_back({game.gameStart, game.gameEnd});
    return ranges;
}

// What writing each game read from its range gives.
std::string writtenAsRead(const std::string& pgnPath, const std::vector<Range>& ranges,
                          const std::string& outPath) {
    platform::InputFile pgn;
    EXPECT_TRUE(pgn.open(pgnPath));
    {
        BufferedOutputFile out(outPath);
        PGNGameReader reader;
        Game game;
        for (const Range& r : ranges) {
            if (reader.readGameRange(pgn, r.start, r.end, game)) {
                writeGame(game.headers.allLines(), game.moveText, out, LineEnds::convert);
            } else {
                writeGame({}, {}, out, LineEnds::convert);
            }
        }
        EXPECT_TRUE(out.close());
    }
    return readFile(outPath);
}

std::string copied(const std::string& pgnPath, const std::vector<Range>& ranges,
                   const std::string& outPath, std::int64_t bufferBytes) {
    platform::InputFile pgn;
    EXPECT_TRUE(pgn.open(pgnPath));
    {
        BufferedOutputFile out(outPath);
        SurvivorCopier copier(pgn, out, bufferBytes);
        for (const Range& r : ranges) copier.write(r.start, r.end);
        copier.finish();
        EXPECT_TRUE(out.close());
    }
    return readFile(outPath);
}

TEST(SurvivorCopy, TellsTheLayoutsThatCopyAsRead) {
    TempDir dir;
    for (bool crLf : {false, true}) {
        for (const Layout& layout : layouts()) {
            const std::string path = dir.file("one.pgn");
            writeFile(path, crLf ? withCrLf(layout.text) : layout.text);
            const std::vector<Range> ranges = rangesOf(path);
            ASSERT_EQ(ranges.size(), 1u) << layout.name;
            const std::string bytes = readFile(path);
            const std::string_view range =
                std::string_view(bytes).substr(ranges[0].start, ranges[0].end - ranges[0].start);
            EXPECT_EQ(copiesAsRead(range), layout.copied) << layout.name << (crLf ? " CR LF" : "");
        }
    }
}

// Every layout next to every other, LF and CR LF games mixed, gaps of one
// and of two empty lines, games left out, ranges that lie past the file's
// end, games out of file order, with pieces that hold one game or all.
TEST(SurvivorCopy, WritesWhatWritingEachGameGives) {
    TempDir dir;
    std::string text;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < layouts().size(); ++i) {
            const std::string& game = layouts()[i].text;
            text += (round + i) % 3 == 1 ? withCrLf(game) : game;
            if ((round + i) % 4 == 2) text += "\n";
        }
    }
    // The last game ends without its line end.
    text += "[Event \"z\"]\n\n1. e4 *";
    const std::string pgnPath = dir.file("games.pgn");
    writeFile(pgnPath, text);
    std::vector<Range> all = rangesOf(pgnPath);
    ASSERT_EQ(all.size(), 3 * layouts().size() + 1);
    std::vector<Range> some;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i % 5 != 3) some.push_back(all[i]);
    }
    std::vector<Range> beyond = all;
    beyond.push_back({all.back().end + 10, all.back().end + 40});
    // Out of file order, as an index orders games: pairs of neighbours far
    // apart in the file, whose bytes are read many at once.
    std::vector<Range> scattered;
    for (std::size_t i = all.size(); i >= 2; i -= 2) {
        scattered.push_back(all[i - 2]);
        scattered.push_back(all[i - 1]);
    }
    if (all.size() % 2 == 1) scattered.push_back(all.front());
    for (std::vector<Range>* ranges : {&all, &some, &beyond, &scattered}) {
        const std::string expected = writtenAsRead(pgnPath, *ranges, dir.file("expected.pgn"));
        for (std::int64_t buffer : {1, 100, 1 << 20}) {
            EXPECT_EQ(copied(pgnPath, *ranges, dir.file("copied.pgn"), buffer), expected)
                << "buffer " << buffer << ", games " << ranges->size();
        }
    }
}

}  // namespace
}  // namespace gambix
