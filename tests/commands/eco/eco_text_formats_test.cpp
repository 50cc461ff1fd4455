// The SCID-style and tab-separated ECO files: which form a file is taken
// for, and the lines each gives.
#include "commands/eco/eco_text_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gambix {
namespace {

// The rows fix where the three forms part. A "#" or a code followed by a quoted name means SCID,
// with leading blanks allowed. A table needs eco, name and pgn among its tab-separated columns, in
// any order or case, with a closing CR ignored. Whatever meets neither rule, an empty line
// included, falls back to PGN.
TEST(EcoTextFormatsTest, FormIsToldByTheFirstLine) {
    const struct {
        const char* line;
        EcoFormat format;
    } cases[] = {
        {"[Event \"?\"]", EcoFormat::pgn},
        {"1. e4 e5 *", EcoFormat::pgn},  // a PGN game without tags
        {"", EcoFormat::pgn},
        {"# ECO lines", EcoFormat::scid},
        {"B90a \"Sicilian: Najdorf\" 1.e4 c5 *", EcoFormat::scid},
        {"  A00 \"Polish\"", EcoFormat::scid},
        {"B90 Sicilian 1.e4 c5", EcoFormat::pgn},  // no quoted name
        {"F00 \"Not a class\" 1.e4", EcoFormat::pgn},
        {"eco\tname\tpgn", EcoFormat::table},
        {"ECO\tName\tPGN\r", EcoFormat::table},
        {"name\tpgn\teco\tuci\tepd", EcoFormat::table},
        {"eco\tname\tmoves", EcoFormat::pgn},
        {"eco name pgn", EcoFormat::pgn},
    };
    for (const auto& c : cases) EXPECT_EQ(ecoFormatOf(c.line), c.format) << c.line;
}

struct Expected {
    std::string eco, opening, variation, moves;
};

// Moves with their blanks as single spaces: how the text was spaced is
// nothing to the replay.
std::string spaced(const std::string& moves) {
    std::string out;
    for (const char c : moves) {
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        // A blank is added only after a non-blank, so leading blanks vanish and a run shrinks to
        // one. At most one blank can then stand at the end, which a single pop_back removes.
        if (!blank)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

void expectLines(const std::vector<OpeningLine>& lines, const std::vector<Expected>& expected) {
    // A wrong count has to stop here, since the loop indexes both lists by the position in the
    // first.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].eco, expected[i].eco) << i;
        EXPECT_EQ(lines[i].opening, expected[i].opening) << i;
        EXPECT_EQ(lines[i].variation, expected[i].variation) << i;
        // Only the parsed moves are normalised, so expected moves must be written with single
        // spaces and none at the ends.
        EXPECT_EQ(spaced(lines[i].moves), expected[i].moves) << i;
    }
}

TEST(EcoTextFormatsTest, ScidEntriesRunToTheirStarAndLeaveCommentsOut) {
    const std::string text =
        "# comment line\n"
        "A00a \"Polish\" 1.b4 *\n"
        "B90a \"Sicilian: Najdorf, 6.Be3\" 1.e4 c5 2.Nf3 d6 # to be continued\n"
        "  3.d4 cxd4 4.Nxd4 Nf6 5.Nc3 a6 6.Be3 *\n"
        "C00 \"Mate\" 1.f3 e5 2.g4 Qh4# *\n"
        "bogus \"not an entry\" 1.e4 *\n"
        "D00 \"No name\" *\n"
        "E00 \"Last\"1.d4 Nf6 2.c4 e6";  // no closing star: to the end
    // The letter after a code is dropped, and the name splits at its first colon. The "#" in Qh4#
    // is mate and stays, while one after a blank starts a comment. D00 shows that an entry without
    // moves is still returned.
    expectLines(parseScidEco(text), {{"A00", "Polish", "", "1.b4"},
                                     {"B90", "Sicilian", "Najdorf, 6.Be3",
                                      "1.e4 c5 2.Nf3 d6 3.d4 cxd4 4.Nxd4 Nf6 5.Nc3 a6 6.Be3"},
                                     {"C00", "Mate", "", "1.f3 e5 2.g4 Qh4#"},
                                     {"D00", "No name", "", ""},
                                     {"E00", "Last", "", "1.d4 Nf6 2.c4 e6"}});
}

TEST(EcoTextFormatsTest, TableColumnsAreFoundByTheirHeader) {
    const std::string text =
        "\n"
        "name\tuci\teco\tpgn\r\n"
        "Sicilian Defense: Najdorf Variation\te2e4 c7c5\tB90\t1. e4 c5 2. Nf3 d6\r\n"
        "\r\n"
        "short row\tB00\r\n"
        "Polish Opening\tb2b4\tA00\t1. b4\n";
    expectLines(parseOpeningTable(text),
                {{"B90", "Sicilian Defense", "Najdorf Variation", "1. e4 c5 2. Nf3 d6"},
                 {"A00", "Polish Opening", "", "1. b4"}});
    // Without a pgn column in the header the rows have no moves to give, so nothing is returned.
    EXPECT_TRUE(parseOpeningTable("eco\tname\n B00\tx\n").empty());
}

}  // namespace
}  // namespace gambix
