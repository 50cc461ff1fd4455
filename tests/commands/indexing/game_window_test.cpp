// GameWindow hands out the games of a plan a window at a time; with tiny
// windows every game lies in a window of its own or shares one, and each
// must come out as reading its range alone gives it.
#include "commands/indexing/game_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

using testing::TempDir;
using testing::writeFile;

struct Database {
    std::vector<PGIEntry> entries;
    std::vector<std::uint32_t> fileOrder;
};

// The games of a file, with their slots in reverse file order so that the
// plan's order and the file's differ.
Database readDatabase(const std::string& path) {
    Database db;
    TextReader in;
    EXPECT_TRUE(in.open(path));
    PGNGameReader reader;
    Game read;
    while (reader.readNextGame(in, read)) db.entries.emplace_back().fillFromGame(read);
    std::reverse(db.entries.begin(), db.entries.end());
    db.fileOrder.resize(db.entries.size());
    std::iota(db.fileOrder.rbegin(), db.fileOrder.rend(), 0u);
    return db;
}

std::string gameText(int number) {
    return "[Event \"E" + std::to_string(number) + "\"]\n[Round \"" + std::string(number, 'r') +
           "\"]\n\n1. d4 " + std::string(static_cast<std::size_t>(number) * 5, 'x') + " *\n\n";
}

TEST(GameWindow, GamesAcrossWindowBoundariesAreThoseOfTheirRanges) {
    TempDir dir;
    const std::string path = dir.file("g.pgn");
    std::string text;
    for (int k = 1; k <= 7; ++k) text += gameText(k);
    writeFile(path, text);
    const Database db = readDatabase(path);
    ASSERT_EQ(db.entries.size(), 7u);

    // Slots 2 and 5 are left out of the plan; the others are wanted in an
    // order that is neither the file's nor the slots'.
    const std::vector<std::int32_t> wanted = {0, 6, 1, 4, 3};
    std::vector<ReduceEvent> plan;
    for (std::int32_t slot : wanted) {
        plan.push_back({ReduceEventKind::processing, slot});
        plan.push_back({ReduceEventKind::write, slot});
    }
    const std::int64_t oneGame = db.entries[0].gameEnd - db.entries[0].gameStart;
    // One game a window; about two; all of them at once.
    for (std::int64_t windowBytes :
         {std::int64_t{1}, oneGame + 1, GameWindow::defaultWindowBytes}) {
        SCOPED_TRACE(windowBytes);
        platform::InputFile file;
        ASSERT_TRUE(file.open(path));
        platform::InputFile single;
        ASSERT_TRUE(single.open(path));
        GameWindow window(file, db.entries, db.fileOrder, plan, windowBytes);
        // The last wanted game is asked for without the one before it,
        // which a caller may skip.
        for (std::int32_t slot : {0, 6, 1, 3}) {
            SCOPED_TRACE(slot);
            const GameWindow::Text game = window.game(slot);
            PGNGameReader reader;
            Game expected;
            const PGIEntry& entry = db.entries[static_cast<std::size_t>(slot)];
            ASSERT_TRUE(reader.readGameRange(single, entry.gameStart, entry.gameEnd, expected));
            EXPECT_EQ(game.headers, expected.headers.allLines());
            EXPECT_EQ(game.moves, expected.moveText);
            EXPECT_NE(game.headers.find("\"E" + std::to_string(7 - slot) + "\""),
                      std::string::npos);
        }
    }
}

TEST(GameWindow, AGameThatCanNoLongerBeReadComesOutEmpty) {
    TempDir dir;
    const std::string path = dir.file("g.pgn");
    writeFile(path, gameText(1) + gameText(2));
    const Database db = readDatabase(path);
    ASSERT_EQ(db.entries.size(), 2u);
    writeFile(path, gameText(1));  // the file lost its second game (slot 0)
    platform::InputFile file;
    ASSERT_TRUE(file.open(path));
    const std::vector<ReduceEvent> plan = {{ReduceEventKind::processing, 0},
                                           {ReduceEventKind::processing, 1}};
    GameWindow window(file, db.entries, db.fileOrder, plan, 1);
    const GameWindow::Text lost = window.game(0);
    EXPECT_EQ(lost.headers, "");
    EXPECT_EQ(lost.moves, "");
    EXPECT_NE(window.game(1).headers.find("\"E1\""), std::string::npos);
}

}  // namespace
}  // namespace gambix
