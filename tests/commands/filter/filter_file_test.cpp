// The FILTER driver with the sequential ECO and player searches: keys,
// selection, console lines, the written games and the failure paths.
#include <gtest/gtest.h>

#include "pgn/pgn.h"
#include "support/support.h"
#include "support_files/filter_fixtures.h"

namespace gambix {
namespace {

using testing::databaseText;
using testing::gamesOf;
using testing::GameSpec;
using testing::runFilter;
using testing::TempDir;

// White names identify the games of this database.
const std::vector<GameSpec> ecoGames = {
    {"W-A00", "Morvick", "A00"}, {"W-A2", "Lopez", "A2"},      {"W-A21", "Kim", "A21"},
    {"W-A22", "Kim", "A22"},     {"W-A23", "Kim", "A23"},      {"W-A23a", "Kim", "A23a"},
    {"W-B20", "Kim", "B20"},     {"W-B21", "Vantrell", "B21"}, {"W-C50", "Kim", "C50"},
    {"W-none", "Kim", ""},       {"W-E60", "Kim", "E60"},
};

// Takes the White name of each written game, in output order, so that a selection can be compared
// by names alone. Each game must have a White tag, since the result of find is used as it is.
std::vector<std::string> whitesOf(const std::string& pgn) {
    std::vector<std::string> whites;
    for (const auto& game : gamesOf(pgn)) {
        // The opening [White " is 8 characters long, so start is the first character of the name,
        // which runs up to the next quote.
        auto start = game.find("[White \"") + 8;
        whites.push_back(game.substr(start, game.find('"', start) - start));
    }
    return whites;
}

// The directory holds no index, so the games are read one after another and the expected names
// stand in file order.
TEST(FilterFile, EcoSelectionsWithoutIndex) {
    TempDir dir;
    const std::string db = dir.file("games.pgn");
    testing::writeFile(db, databaseText(ecoGames));
    struct Case {
        const char* criteria;
        std::vector<std::string> whites;
    };
    // A21-A23 leaves out A2, which sorts before A21, and A23a, which sorts after A23. For ECO
    // values '*' acts as '+' does, as a game has one code: A00*B20 selects both games. The empty
    // value in "ECO=E60+" selects all eleven games, even the one without a code.
    const Case cases[] = {
        {"ECO=A21-A23", {"W-A21", "W-A22", "W-A23"}},
        {"ECO=A23-A21", {}},
        {"eco=b20", {"W-B20"}},
        {"ECO=B2", {"W-B20", "W-B21"}},
        {"ECO=B21+C50", {"W-B21", "W-C50"}},
        {"ECO=A00*B20", {"W-A00", "W-B20"}},
        // A game is written once in a sequential search, whichever of the
        // values it holds.
        {"ECO=B20+B2", {"W-B20", "W-B21"}},
        {"ECO=D00", {}},
        {"ECO=E60+",
         {"W-A00", "W-A2", "W-A21", "W-A22", "W-A23", "W-A23a", "W-B20", "W-B21", "W-C50", "W-none",
          "W-E60"}},
    };
    for (const auto& c : cases) {
        auto run = runFilter(dir, db, c.criteria);
        EXPECT_EQ(whitesOf(run.output), c.whites) << c.criteria;
        // Finding nothing is not a failure: "ECO=D00" also ends with status 0.
        EXPECT_EQ(run.status, 0) << c.criteria;
        // The count is taken from the row, so A21-A23 must end with "Found 3 games".
        const std::string found =
            "\rFound " + std::to_string(c.whites.size()) + " games in " + toUpper(db) + "\n";
        EXPECT_TRUE(run.console.ends_with(found)) << c.criteria << "\n" << run.console;
    }
}

TEST(FilterFile, ConsoleAndOutputOfASequentialEcoSearch) {
    TempDir dir;
    // A name in mixed case, so that the upper-casing on the console can be seen.
    const std::string db = dir.file("Games.pgn");
    // CR LF input, several empty lines before the moves, moves on two lines.
    const std::string input =
        "\r\n[Event \"Open\"]\r\n[White \"Kim\"]\r\n[Black \"Lopez\"]\r\n[Date \"1999.??.??\"]\r\n"
        "[ECO \"B22\"]\r\n\r\n\r\n1. e4 c5\r\n2. c3 1-0\r\n\r\n"
        "[White \"Other\"]\r\n[ECO \"C00\"]\r\n\r\n1. e4 e6 0-1\r\n";
    testing::writeFile(db, input);
    // The criteria are typed in small letters but reported as B20 and B99. B22 lies in that range,
    // while C00 sorts after B99 and is left out.
    auto run = runFilter(dir, db, "eco=b20-b99");
    const std::string shown = toUpper(db);
    // The whole console text is compared, which also fixes the order of its lines. The size is
    // that of the input as stored, with its carriage returns and the empty first line.
    EXPECT_EQ(run.console, "Filtering file " + shown + " (" + std::to_string(input.size()) +
                               " bytes)...\n"
                               "Filtering by ECO code(s): B20 B99 \n"
                               "0000001> Kim vs. Lopez, Open 1999.??.?? [ECO=B22]\n"
                               "\rFound 1 games in " +
                               shown + "\n");
    // The empty line before the game is dropped and the two before the moves become one. The CR LF
    // endings and the break between the move lines stay, and an empty line closes the game.
    EXPECT_EQ(
        run.output,
        "[Event \"Open\"]\r\n[White \"Kim\"]\r\n[Black \"Lopez\"]\r\n[Date \"1999.??.??\"]\r\n"
        "[ECO \"B22\"]\r\n\r\n1. e4 c5\r\n2. c3 1-0\r\n\r\n");
    EXPECT_EQ(run.status, 0);
}

TEST(FilterFile, PlayerSelectionsWithoutIndex) {
    TempDir dir;
    const std::string db = dir.file("players.pgn");
    testing::writeFile(db, databaseText({
                               {"Vantrell, Ann", "Morvick, Bo", "A00"},
                               {"Morvick, Bo", "Vantrell, Ann", "A01"},
                               {"Vantrell, Ann", "Lopez", "A02"},
                               {"Lopez", "Kim", "A03"},
                               {"Jean-Paul", "Kim", "A04"},
                           }));
    struct Case {
        const char* criteria;
        std::vector<std::string> whites;
        // The line that names the search, looked for anywhere in the console text. It shows how
        // each operator was read: '*' as AND, '+' and '-' as OR.
        const char* searching;
    };
    // Vantrell*Morvick takes the first two games, where the names stand with opposite colours, and
    // drops the third, where Vantrell meets Lopez. Kim+Morvick drops only that third game, since
    // each of the others holds one of the two names.
    const Case cases[] = {
        {"player=Vantrell*Morvick",
         {"Vantrell, Ann", "Morvick, Bo"},
         "Searching for Vantrell AND Searching for Morvick\n"},
        {"player=Vantrell",
         {"Vantrell, Ann", "Morvick, Bo", "Vantrell, Ann"},
         "Searching for Vantrell\n"},
        {"player=vantrell", {}, "Searching for vantrell\n"},
        {"player=Kim+Morvick",
         {"Vantrell, Ann", "Morvick, Bo", "Lopez", "Jean-Paul"},
         "Searching for Kim OR Searching for Morvick\n"},
        // A trailing '*' gives an empty second name, found in every player.
        {"player=Kim*", {"Lopez", "Jean-Paul"}, "Searching for Kim AND Searching for \n"},
        // A hyphen splits a name into two names joined by OR.
        {"player=Jean-Paul", {"Jean-Paul"}, "Searching for Jean OR Searching for Paul\n"},
        {"player=Lopez-Vantrell",
         {"Vantrell, Ann", "Morvick, Bo", "Vantrell, Ann", "Lopez"},
         "Searching for Lopez OR Searching for Vantrell\n"},
    };
    for (const auto& c : cases) {
        auto run = runFilter(dir, db, c.criteria);
        EXPECT_EQ(whitesOf(run.output), c.whites) << c.criteria;
        EXPECT_NE(run.console.find(c.searching), std::string::npos) << c.criteria << "\n"
                                                                    << run.console;
        EXPECT_EQ(run.status, 0) << c.criteria;
    }
}

// Refusals take two forms. With a known key, the error stands between the file line and a count of
// 0. With an unknown key, the usage text follows the message and there is no count. Both write no
// games and end with status 1.
TEST(FilterFile, RefusedCriteriaWriteNothingAndFail) {
    TempDir dir;
    const std::string db = dir.file("games.pgn");
    testing::writeFile(db, databaseText(ecoGames));
    const std::string shown = toUpper(db);
    // The size comes from a second call of databaseText, which must give the same text as the call
    // that wrote the file.
    const std::string head = "Filtering file " + shown + " (" +
                             std::to_string(databaseText(ecoGames).size()) + " bytes)...\n";
    const std::string foundNone = "\rFound 0 games in " + shown + "\n";
    struct Case {
        const char* criteria;
        std::string console;
    };
    // Kim*Lopez*Vantrell uses a single operator, so it is not a mix. It is refused for its three
    // names, with a message of its own.
    const Case cases[] = {
        {"ECO=A00+B00-C00",
         head + "WARNING: Mixing AND/OR/RANGE search operators is not supported.\n" + foundNone},
        {"player=Kim*Lopez+Vantrell",
         head + "WARNING: Mixing AND/OR/RANGE search operators is not supported.\n" + foundNone},
        {"player=Kim*Lopez*Vantrell",
         head + "Exactly 2 players must be specified for an AND search.\n" + foundNone},
        {"position=end.pgn", head + "Error accessing end.pgn\n" + foundNone},
    };
    for (const auto& c : cases) {
        auto run = runFilter(dir, db, c.criteria);
        EXPECT_EQ(run.console, c.console) << c.criteria;
        EXPECT_EQ(run.output, "") << c.criteria;
        EXPECT_EQ(run.status, 1) << c.criteria;
    }
    // The keys fail in different ways: mixed case in "Eco", "Player" and "Moves", no '=' in "ECO"
    // and "ECOB20", and nothing at all in the last.
    for (const char* criteria : {"Eco=B20", "Player=Kim", "ECO", "ECOB20", "Moves=x.pgn", ""}) {
        auto run = runFilter(dir, db, criteria);
        const std::string message =
            std::string("Unrecognized filter criteria [") + criteria + "].\n";
        // Only the beginning is compared, up to the first line of the usage text.
        EXPECT_TRUE(run.console.starts_with(head + message +
                                            "Usage for the FILTER command is as follows:\n"))
            << criteria << "\n"
            << run.console;
        EXPECT_EQ(run.console.find("Found"), std::string::npos) << criteria;
        EXPECT_EQ(run.output, "") << criteria;
        EXPECT_EQ(run.status, 1) << criteria;
    }
}

TEST(FilterFile, MissingOrUnreadableDatabase) {
    TempDir dir;
    auto missing = runFilter(dir, dir.file("nothere.pgn"), "ECO=B20");
    // The access check shows the path as typed.
    EXPECT_EQ(missing.console, "Error accessing " + dir.file("nothere.pgn") + "\n");
    EXPECT_EQ(missing.status, 1);

    // A directory exists, so it passes the access check that stopped the missing file and fails
    // only when it is opened. The message for that step names no path.
    auto directory = runFilter(dir, dir.path().string(), "player=Kim");
    EXPECT_EQ(directory.console, "Error opening the files\n");
    EXPECT_EQ(directory.status, 1);
    EXPECT_EQ(directory.output, "");
}

TEST(FilterFile, EmptyDatabaseFindsNothing) {
    TempDir dir;
    const std::string db = dir.file("empty.pgn");
    testing::writeFile(db, "");
    // "ECO=" holds one empty value, which every code contains, so the count of 0 can only come
    // from the empty file.
    auto run = runFilter(dir, db, "ECO=");
    // Each code is followed by a space on the codes line. The empty value adds just that space,
    // hence the two spaces after the colon.
    EXPECT_EQ(run.console, "Filtering file " + toUpper(db) + " (0 bytes)...\n" +
                               "Filtering by ECO code(s):  \n\rFound 0 games in " + toUpper(db) +
                               "\n");
    EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace gambix
