#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/base.h"

namespace gambix {
namespace {

// How a name is shown in messages, and the key it is sorted by.
TEST(Text, ShownNamesHideControlBytes) {
    struct Case {
        std::string name, shown, printable, key;
    };
    const std::vector<Case> cases = {
        {"games.pgn", "GAMES.PGN", "games.pgn", "GAMES.PGN"},
        {"x\x1b[2J\r\ny.pgn", "X?[2J??Y.PGN", "x?[2J??y.pgn", "X\x1b[2J\r\nY.PGN"},
        {"\x01\x1f \x7f~\xc3\xa9", "?? ?~\xc3\xa9", "?? ?~\xc3\xa9", "\x01\x1f \x7f~\xc3\xa9"},
        {std::string("a\0b", 3), std::string("A?B", 3), std::string("a?b", 3),
         std::string("A\0B", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toUpper(c.name), c.shown) << c.name;
        EXPECT_EQ(printableName(c.name), c.printable) << c.name;
        EXPECT_EQ(upperCaseKey(c.name), c.key) << c.name;
    }
}

}  // namespace
}  // namespace gambix
