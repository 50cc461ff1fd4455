// A game written back reads again as the same game; a CR inside a move
// line stays a CR unless the move text's CRs are asked to become line ends.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "pgn/pgn.h"
#include "support/support.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

TEST(WriteGame, WritesTheGameAsReadAndKeepsOrConvertsMoveTextCrs) {
    const std::string text = "[Event \"a\"]\n[White \"W\"]\n\n1. e4 e5\r 2. Nf3 1-0\n\n";
    TextReader in;
    in.openMemory(std::span<const char>(text.data(), text.size()), 0);
    PGNGameReader reader;
    Game game;
    ASSERT_TRUE(reader.readNextGame(in, game));

    const std::string header = "[Event \"a\"]\r\n[White \"W\"]\r\n";
    struct Case {
        const char* name;
        LineEnds moveLineEnds;
        std::string disk;
    };
    const Case cases[] = {
        {"kept", LineEnds::keep, header + "\r\n1. e4 e5\r 2. Nf3 1-0\r\n\r\n"},
        {"converted", LineEnds::convert, header + "\r\n1. e4 e5\r\n 2. Nf3 1-0\r\n\r\n"},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        {
            BufferedOutputFile out(dir.file("out.pgn"));
            writeGame(game.headers.allLines(), game.moveText, out, c.moveLineEnds);
        }
        EXPECT_EQ(testing::readFile(dir.file("out.pgn")), c.disk) << c.name;
    }

    // A game as read is written with its CRs kept.
    testing::TempDir dir;
    {
        BufferedOutputFile out(dir.file("out.pgn"));
        writeGame(game, out);
    }
    EXPECT_EQ(testing::readFile(dir.file("out.pgn")), cases[0].disk);
}

}  // namespace
}  // namespace gambix
