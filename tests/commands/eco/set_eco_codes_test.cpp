// SETECO and SETECOALL on small fixtures: which games are compared, how a
// classified game is written, what is counted and printed, and the ways a
// run stops early.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "commands/databases/databases.h"
#include "commands/eco/eco.h"
#include "commands/eco/eco_database.h"
#include "pgn/pgn.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

using testing::ConsoleCapture;
using testing::readFile;
using testing::TempDir;
using testing::ThreadCount;
using testing::withCrLf;
using testing::writeFile;

// Each line extends the one before it, ending after 2, 3 and 4 half-moves. A game that follows all
// three must get the longest, C44, and one that leaves earlier gets the last line it reached.
const std::string database =
    "[ECO \"C20\"]\n[Opening \"King's pawn game\"]\n\n1. e4 e5 *\n\n"
    "[ECO \"C40\"]\n[Opening \"King's knight opening\"]\n\n1. e4 e5 2. Nf3 *\n\n"
    "[ECO \"C44\"]\n[Opening \"King's pawn game\"]\n[Variation \"Tayler opening\"]\n\n"
    "1. e4 e5 2. Nf3 Nc6 *\n\n";

// The tag lines a C44 game must end its header with, in the order they are written: code, opening,
// variation. They come after the game's remaining tags, wherever its old ECO tag stood.
const std::string c44Lines =
    "[ECO \"C44\"]\n[Opening \"King's pawn game\"]\n[Variation \"Tayler opening\"]\n";
// The leading newline is the blank line between tags and moves. The text ends in a single newline,
// so expected outputs add another for the blank line after the game. Its six half-moves run two
// past the C44 line.
const std::string ruyLopez = "\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n";

struct EcoRun {
    std::string console;  // from the line after "Setting ECO codes in file ..." on
    std::string output;   // with LF line ends
    int status = 0;
};

// Runs the command in a folder of its own and gives back what it printed and wrote, both trimmed
// so that tests can compare them with plain text. The folder is gone when this returns, so
// everything needed is copied into the result.
EcoRun runSetEco(const std::string& games, const std::string& eco, bool classifyAll) {
    TempDir dir;
    writeFile(dir.file("in.pgn"), games);
    writeFile(dir.file("eco.pgn"), eco);
    EcoRun run;
    {
        ConsoleCapture capture;
        BufferedOutputFile output(dir.file("out.pgn"));
        setEcoCodes(DatabasePath(dir.file("in.pgn")), output, DatabasePath(dir.file("eco.pgn")),
                    classifyAll);
        // The output has to be closed before the file is read back below, or buffered bytes could
        // still be missing from it. Closing inside the capture also keeps anything it reports in
        // the console text.
        closeOutput(output);
        run.console = capture.text();
        run.status = capture.exitStatus();
    }
    const std::size_t scan = run.console.find("Setting ECO codes in file");
    // The lines up to here name temporary paths, which differ from run to run. A run that stops
    // before scanning has no such line, and its console text is then kept whole.
    if (scan != std::string::npos) run.console.erase(0, run.console.find('\n', scan) + 1);
    // Every run of CRs before an LF dropped, in one pass (the outputs of
    // many games are large).
    const std::string bytes = readFile(dir.file("out.pgn"));
    run.output.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        // crs is the first position from i on that holds no CR. If that is i itself, the character
        // is copied. If an LF stands there, the CRs are skipped and the next turn copies the LF:
        // for "a\r\r\nb", i goes from 1 to 3. CRs before another character, or at the end of the
        // file, are kept.
        const std::size_t crs = bytes.find_first_not_of('\r', i);
        if (crs == i) {
            run.output += bytes[i++];
        } else if (crs != std::string::npos && bytes[crs] == '\n') {
            i = crs;
        } else {
            run.output.append(bytes, i, (crs == std::string::npos ? bytes.size() : crs) - i);
            i = crs == std::string::npos ? bytes.size() : crs;
        }
    }
    return run;
}

// The summary that ends a completed run. A classified game counts as verified if its old code
// contains the new one and as modified otherwise; a game that is not classified adds to the total
// alone.
std::string closing(long verified, long modified, long total) {
    return "ECO classification complete\n\tGames verified:   " + std::to_string(verified) +
           "\n\tGames modified:   " + std::to_string(modified) +
           "\n\tTotal # of games: " + std::to_string(total) + "\n";
}

struct GameCase {
    const char* name;
    bool classifyAll;
    std::string game;
    std::string output;
    std::string console;
};

// Each case runs one game through the three-line database and checks file, console and exit status
// together. Missing tags leave their places empty in the console line, hence "W vs. ,   [ECO=C20]"
// for a game with only a White tag.
TEST(SetEcoCodesTest, OneGame) {
    const std::vector<GameCase> cases = {
        {"SETECO leaves a game with a code alone", false,
         "[White \"W\"]\n[ECO \"B90\"]\n" + ruyLopez,
         "[White \"W\"]\n[ECO \"B90\"]\n" + ruyLopez + "\n", closing(0, 0, 1)},
        {"SETECO classifies a game without ECO tag", false,
         "[Event \"E\"]\n[White \"W\"]\n[Black \"B\"]\n[Date \"D\"]\n" + ruyLopez,
         "[Event \"E\"]\n[White \"W\"]\n[Black \"B\"]\n[Date \"D\"]\n" + c44Lines + ruyLopez + "\n",
         "0000001> Setting ECO code for:\n   W vs. B, E D [ECO=C44]\n" + closing(0, 1, 1)},
        {"SETECO classifies a game whose code holds a question mark", false,
         "[ECO \"B?\"]\n[White \"W\"]\n" + ruyLopez, "[White \"W\"]\n" + c44Lines + ruyLopez + "\n",
         "0000001> Setting ECO code for:\n   W vs. ,   [ECO=C44]\n" + closing(0, 1, 1)},
        {"SETECOALL verifies a code already there and still rewrites the tags", true,
         "[Opening \"Old\"]\n[ECO \"C44\"]\n[White \"W\"]\n" + ruyLopez,
         "[White \"W\"]\n" + c44Lines + ruyLopez + "\n",
         "0000001> Setting ECO code for:\n   W vs. ,   [ECO=C44 => C44]\n" + closing(1, 0, 1)},
        {"SETECOALL modifies a different code", true, "[ECO \"B90\"]\n" + ruyLopez,
         c44Lines + ruyLopez + "\n",
         "0000001> Setting ECO code for:\n    vs. ,   [ECO=B90 => C44]\n" + closing(0, 1, 1)},
        {"a game matching no entry is written unchanged", false, "[White \"W\"]\n\n1. d4 d5 *\n",
         "[White \"W\"]\n\n1. d4 d5 *\n\n", closing(0, 0, 1)},
        {"shorter lines give their code", false, "[White \"W\"]\n\n1. e4 e5 2. Bc4 *\n",
         "[White \"W\"]\n[ECO \"C20\"]\n[Opening \"King's pawn game\"]\n\n1. e4 e5 2. Bc4 *\n\n",
         "0000001> Setting ECO code for:\n   W vs. ,   [ECO=C20]\n" + closing(0, 1, 1)},
        {"a game whose replay fails is compared on the moves before", false,
         "[White \"W\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Nd6 *\n",
         "[White \"W\"]\n" + c44Lines + "\n1. e4 e5 2. Nf3 Nc6 3. Nd6 *\n\n",
         "0000001> Setting ECO code for:\n   W vs. ,   [ECO=C44]\n" + closing(0, 1, 1)},
    };
    for (const auto& c : cases) {
        const EcoRun run = runSetEco(c.game, database, c.classifyAll);
        EXPECT_EQ(run.output, c.output) << c.name;
        EXPECT_EQ(run.console, c.console) << c.name;
        // A game whose moves cannot all be replayed is no failure of the run, so the status stays
        // 0 for that case as well.
        EXPECT_EQ(run.status, 0) << c.name;
    }
}

TEST(SetEcoCodesTest, OnlyTheClassificationTagLinesAreReplaced) {
    // Lines that merely mention the names stay, in their places.
    const std::string header =
        "[Event \"Open ECO cup\"]\n[EventDate \"x\"]\n[ECOPlus \"y\"]\n[Annotator \"Variation "
        "fan\"]\n";
    const EcoRun run =
        runSetEco(header + "[ECO \"A00\"]\n[ Variation \"old\"]\n" + ruyLopez, database, true);
    // ECOPlus only begins with a tag's name and is kept, while "[ Variation" is dropped in spite
    // of the blank after its bracket. SETECOALL is needed here because the game already has the
    // code A00, which SETECO would leave alone.
    EXPECT_EQ(run.output, header + c44Lines + ruyLopez + "\n");
}

TEST(SetEcoCodesTest, TheWinningEntrysTagsAsTheyAre) {
    const std::string longCode(150, 'X');
    const std::string eco = "[Opening \"No code\"]\n\n1. e4 e5 *\n\n[ECO \"" + longCode +
                            "\"]\n\n1. e4 e5 2. Nf3 *\n\n";
    // An entry without ECO tag gives an empty code, which every code holds.
    EcoRun run = runSetEco("[ECO \"B90\"]\n\n1. e4 e5 2. Bc4 *\n", eco, true);
    // The game leaves the database after 1. e4 e5, so the entry without a code wins. The empty
    // code is still written as a tag, and B90 is replaced by it. The run nevertheless counts the
    // game as verified, because a search for an empty text succeeds in any code.
    EXPECT_EQ(run.output, "[ECO \"\"]\n[Opening \"No code\"]\n\n1. e4 e5 2. Bc4 *\n\n");
    EXPECT_EQ(run.console,
              "0000001> Setting ECO code for:\n    vs. ,   [ECO=B90 => ]\n" + closing(1, 0, 1));
    // A code of any length is written and shown whole.
    run = runSetEco("\n[White \"W\"]\n\n1. e4 e5 2. Nf3 Nf6 *\n", eco, false);
    // The blank line in front of the game's first tag is not carried over to the output.
    EXPECT_EQ(run.output, "[White \"W\"]\n[ECO \"" + longCode + "\"]\n\n1. e4 e5 2. Nf3 Nf6 *\n\n");
    EXPECT_NE(run.console.find("[ECO=" + longCode + "]\n"), std::string::npos);
}

// Text inside braces and brackets must not reach the board, even where it looks like moves: the
// comment holds "3. Bb5" and the variation repeats knight moves out and back for over 4,000
// characters. All three games must still arrive at the C44 position and have their move text
// written back unchanged.
TEST(SetEcoCodesTest, LongCommentsAndVariationsBeforeTheDecidingMoves) {
    // The moves that decide come after long stretches of text that are no
    // moves: a comment, a variation with moves of its own, clock comments.
    const std::string comment = "{" + std::string(3000, 'x') + " 3. Bb5 }";
    std::string variation = "(1... c5";
    for (int i = 0; i < 200; ++i) variation += " 2. Nf3 Nc6 3. Ng1 Nb8";
    variation += ")";
    const std::vector<std::string> moveTexts = {
        "\n1. e4 " + comment + " e5 2. Nf3 Nc6 3. Bb5 a6 *\n",
        "\n1. e4 e5 " + variation + "\n2. Nf3 Nc6 3. Bb5 a6 *\n",
        "\n1. e4 {[%clk 0:01:00]} 1... e5 {[%clk 0:01:00]} 2. Nf3 {[%clk 0:00:59]}\n"
        "2... Nc6 {[%clk 0:00:59]} 3. Bb5 {[%clk 0:00:58]} *\n",
    };
    for (const auto& moves : moveTexts) {
        const EcoRun run = runSetEco("[White \"W\"]\n" + moves, database, false);
        // The move texts run to thousands of characters, so a failure shows only the first 40 to
        // tell which one it was.
        EXPECT_EQ(run.output, "[White \"W\"]\n" + c44Lines + moves + "\n") << moves.substr(0, 40);
    }
}

TEST(SetEcoCodesTest, GamesAreNumberedAndCounted) {
    const std::string games =
        "[White \"A\"]\n[ECO \"C44\"]\n" + ruyLopez + "\n[White \"B\"]\n" + ruyLopez +
        "\n[White \"C\"]\n\n1. d4 *\n\n[White \"D\"]\n[ECO \"C\"]\n" + ruyLopez;
    EcoRun run = runSetEco(games, database, true);
    // Game C matches no entry and prints nothing but still uses up number 3, so D is shown as 4. D
    // counts as modified because its old code "C" does not contain "C44"; the test is whether the
    // old code holds the new one, not the reverse.
    EXPECT_EQ(run.console,
              "0000001> Setting ECO code for:\n   A vs. ,   [ECO=C44 => C44]\n"
              "0000002> Setting ECO code for:\n   B vs. ,   [ECO= => C44]\n"
              "0000004> Setting ECO code for:\n   D vs. ,   [ECO=C => C44]\n" +
                  closing(1, 2, 4));
    run = runSetEco(games, database, false);
    // Without SETECOALL, A and D are passed over because they have codes without a question mark.
    // B alone is classified, and its line shows just the new code, with no arrow.
    EXPECT_EQ(run.console,
              "0000002> Setting ECO code for:\n   B vs. ,   [ECO=C44]\n" + closing(0, 1, 4));
}

// The expected counts and game numbers are worked out here from the rule itself, then a run on one
// thread is checked against them, and runs on 2 and 16 threads against that one. Games must come
// out in input order with their numbers from the whole file, however the work was divided.
TEST(SetEcoCodesTest, ManyChunksGiveTheBytesOfOneThread) {
    // Each game's opening (and the code it gets, if any) and its own ECO
    // tag follow from its number.
    struct Opening {
        std::string moves;
        std::string code;
    };
    const Opening openings[] = {{ruyLopez, "C44"},
                                {"\n1. e4 e5 2. Bc4 Bc5 0-1\n", "C20"},
                                {"\n1. d4 d5 2. c4 *\n", ""},
                                {"\n1. e4 e5 2. Ke3 *\n", "C20"}};  // fails after 1... e5
    // Tags repeat every 6 games and openings every 4, so the pairs repeat every 12. With
    // SETECOALL, 2 of those 12 are verified, 7 modified and 3 match nothing, which makes 4000,
    // 14000 and 6000 over all games. SETECO modifies 2 of 12, or 4000, and verifies none.
    const char* const tags[] = {"", "C44", "B?", "C2", "B90", "C20"};
    const int count = 24000;
    std::string games;
    for (int i = 0; i < count; ++i) {
        std::string game = "[White \"W" + std::to_string(i) + "\"]\n";
        if (*tags[i % 6] != 0) game += "[ECO \"" + std::string(tags[i % 6]) + "\"]\n";
        game += openings[i % 4].moves + "\n";
        // Every tenth game has CRLF line ends, so both kinds occur throughout the input and must
        // not disturb where games begin and end.
        games += i % 10 == 0 ? withCrLf(game) : game;
    }
    // The test's own premise: with a smaller input, order and numbering across chunk borders would
    // hardly be tried.
    ASSERT_GT(games.size(), 4 * GameChunkReader::defaultChunkSize);
    for (const bool classifyAll : {false, true}) {
        // The rule, game by game.
        long verified = 0;
        long modified = 0;
        std::string numbers;
        for (int i = 0; i < count; ++i) {
            const std::string tag = tags[i % 6];
            const std::string& code = openings[i % 4].code;
            const bool eligible = classifyAll || tag.empty() || tag.find('?') != std::string::npos;
            if (code.empty() || !eligible) continue;
            // The conditional yields the counter itself, not a copy, so the increment lands on one
            // of the two. Tag "C20" with code "C20" is verified; "C2" with "C20" is modified.
            ++(tag.find(code) != std::string::npos ? verified : modified);
            char number[16];
            std::snprintf(number, sizeof number, "%.7d>", i + 1);
            numbers += number;
        }
        EcoRun one;
        {
            const ThreadCount threads(1);
            one = runSetEco(games, database, classifyAll);
        }
        EXPECT_TRUE(one.console.ends_with(closing(verified, modified, count))) << classifyAll;
        std::string shownNumbers;
        // Each hit is the ">" after a game number. Numbers are padded to seven digits, so the
        // eight characters from at - 7 are the number with its ">", for example "0000001>", the
        // same form as the text built above.
        for (std::size_t at = one.console.find("> Setting"); at != std::string::npos;
             at = one.console.find("> Setting", at + 1))
            shownNumbers += one.console.substr(at - 7, 8);
        EXPECT_EQ(shownNumbers, numbers) << classifyAll;
        for (const int n : {2, 16}) {
            const ThreadCount threads(n);
            const EcoRun many = runSetEco(games, database, classifyAll);
            EXPECT_EQ(many.console, one.console) << classifyAll << " at " << n << " threads";
            // Compared as a plain truth value, so that a difference does not print two outputs of
            // many thousand games.
            EXPECT_TRUE(many.output == one.output) << classifyAll << " at " << n << " threads";
            EXPECT_EQ(many.status, one.status);
        }
    }
}

TEST(SetEcoCodesTest, DatabaseEntries) {
    TempDir dir;
    // A line without moves records nothing; a line whose replay fails ends
    // at its last good move.
    writeFile(dir.file("eco.pgn"),
              "[ECO \"A\"]\n\n*\n\n[ECO \"B\"]\n[Site \"S\"]\n\n1. e4 e5 2. Nd6 *\n\n"
              "[ECO \"C\"]\n\n1. d4 *\n");
    // The capture starts before the load and lasts to the end of the test. It can therefore show
    // first that loading printed nothing, and later that the command's own lines open the text.
    ConsoleCapture capture;
    TextReader file;
    ASSERT_TRUE(file.open(dir.file("eco.pgn")).ok());
    EcoDatabaseLoad load = loadEcoDatabase(file, dir.file("eco.pgn"));
    // Games read and entries kept are separate counts: the line without moves is among the 3 games
    // but gives no entry, which leaves 2.
    EXPECT_EQ(load.games, 3u);
    EXPECT_FALSE(load.readFailure || load.reopenFailure);
    const std::vector<FENEntry>* entries = &load.entries;
    ASSERT_EQ(entries->size(), 2u);
    // 1. e4 e5 are good and 2. Nd6 cannot be played, so the entry stands at 2 half-moves with the
    // position after 1... e5.
    EXPECT_EQ((*entries)[0].plyCount, 2);
    EXPECT_EQ(placementText((*entries)[0].fen), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR/");
    EXPECT_EQ((*entries)[0].header.eco, "B");
    EXPECT_EQ((*entries)[0].header.site, "S");
    // The entry carries the tag values it was given, but no header lines.
    EXPECT_EQ((*entries)[0].header.lineCount(), 0);
    EXPECT_EQ((*entries)[1].plyCount, 1);
    EXPECT_EQ((*entries)[1].header.eco, "C");
    // The loader tells nothing; SETECO tells what it read.
    EXPECT_EQ(capture.text(), "");
    writeFile(dir.file("games.pgn"), "[White \"W\"]\n" + ruyLopez);
    {
        BufferedOutputFile output(dir.file("out.pgn"));
        setEcoCodes(DatabasePath(dir.file("games.pgn")), output, DatabasePath(dir.file("eco.pgn")),
                    false);
        closeOutput(output);
    }
    // The count announced is that of usable entries, 2, not of the 3 games in the file.
    EXPECT_TRUE(capture.text().starts_with("Reading ECO database: " + dir.file("eco.pgn") +
                                           "...\nUsing 2 ECO database entries.\n"))
        << capture.text();
}

struct FailureCase {
    const char* name;
    std::string input;     // file name in the folder, or "" for none
    std::string database;  // the same
    std::string console;   // @ stands for the folder
    std::string errors;    // standard error, the same
};

TEST(SetEcoCodesTest, TheThreeFormsOfOneDatabaseClassifyAlike) {
    // The same lines, with a transposition (C44 twice) so that database
    // order decides, as PGN, as SCID text (a name and an entry over two
    // lines, codes with subdivisions) and as an opening table with more
    // columns than it needs. The file's name says nothing of its form.
    const std::string pgn =
        "[ECO \"C20\"]\n[Opening \"King's pawn game\"]\n\n1. e4 e5 *\n\n"
        "[ECO \"C44\"]\n[Opening \"King's pawn game\"]\n[Variation \"Tayler\"]\n\n"
        "1. e4 e5 2. Nf3 Nc6 *\n\n"
        "[ECO \"C44\"]\n[Opening \"Scotch\"]\n\n1. Nf3 Nc6 2. e4 e5 *\n\n"
        "[ECO \"B90\"]\n[Opening \"Sicilian\"]\n[Variation \"Najdorf\"]\n\n"
        "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 *\n\n";
    // The letters in C44a, C44b and B90a must not reach the output, or it would differ from the
    // PGN form's. The last entry also runs over a line break and has a comment after its star.
    const std::string scid =
        "# King's pawn\n"
        "C20 \"King's pawn game\" 1.e4 e5 *\n"
        "C44a \"King's pawn game: Tayler\" 1.e4 e5 2.Nf3 Nc6 *\n"
        "C44b \"Scotch\" 1.Nf3 Nc6 2.e4 e5 *\n"
        "B90a \"Sicilian: Najdorf\" 1.e4 c5 2.Nf3 d6\n"
        "   3.d4 cxd4 4.Nxd4 Nf6 5.Nc3 a6 *   # the main line\n";
    const std::string table =
        "eco\tname\tpgn\tuci\n"
        "C20\tKing's pawn game\t1. e4 e5\te2e4 e7e5\n"
        "C44\tKing's pawn game: Tayler\t1. e4 e5 2. Nf3 Nc6\t-\n"
        "C44\tScotch\t1. Nf3 Nc6 2. e4 e5\t-\n"
        "B90\tSicilian: Najdorf\t1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6\t-\n";
    const std::string games =
        "[White \"A\"]\n\n1. e4 e5 2. Bc4 Bc5 1-0\n\n"
        "[White \"B\"]\n[ECO \"?\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n\n"
        "[White \"C\"]\n\n1. Nf3 Nc6 2. e4 e5 3. d4 exd4 *\n\n"
        "[White \"D\"]\n\n1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 6. Be3 e5 0-1\n\n"
        "[White \"E\"]\n\n1. d4 d5 *\n\n";
    for (const bool all : {false, true}) {
        const EcoRun fromPgn = runSetEco(games, pgn, all);
        EXPECT_EQ(fromPgn.status, 0);
        // Game C plays the Scotch entry's moves in their very order, yet gets Tayler. Both entries
        // end in the same position after 4 half-moves, and the earlier one in the database wins
        // such a tie.
        EXPECT_NE(fromPgn.output.find("[White \"C\"]\n[ECO \"C44\"]\n[Opening \"King's pawn "
                                      "game\"]\n[Variation \"Tayler\"]\n"),
                  std::string::npos)
            << fromPgn.output;
        // A to D are modified and E matches nothing. The counts agree for both commands because no
        // game has a code that SETECO would respect: B's is "?" and the others have none.
        EXPECT_EQ(fromPgn.console.substr(fromPgn.console.find("ECO classification")),
                  closing(0, 4, 5));
        for (const std::string* other : {&scid, &table}) {
            const EcoRun run = runSetEco(games, *other, all);
            EXPECT_EQ(run.status, 0);
            // The whole console text after the scan line has to agree, not just the codes, so
            // numbering and counts are covered for each form too.
            EXPECT_EQ(run.console, fromPgn.console) << *other;
            EXPECT_EQ(run.output, fromPgn.output) << *other;
        }
    }
}

// The cases also fix the order of the checks. A missing or unreadable input is reported before the
// database is mentioned, even if that database is useless itself. The "Reading ECO database" line
// appears only once the database could be opened, and one that yields no entries ends the run
// before any game is scanned.
TEST(SetEcoCodesTest, RunsThatStopEarlyWriteNothing) {
    TempDir dir;
    writeFile(dir.file("games.pgn"), "[White \"W\"]\n" + ruyLopez);
    writeFile(dir.file("empty.pgn"), "");
    writeFile(dir.file("nomoves.pgn"), "[ECO \"A\"]\n\n*\n\n[ECO \"B\"]\n");
    writeFile(dir.file("comments.eco"), "# openings to come\n\n# none yet\n");
    writeFile(dir.file("header.tsv"), "eco\tname\tpgn\n\n");
    std::filesystem::create_directory(dir.file("folder"));
    const std::vector<FailureCase> cases = {
        {"missing input", "nothere.pgn", "empty.pgn", "Error accessing @/nothere.pgn\n",
         "gambix: @/nothere.pgn: No such file or directory\n"},
        {"missing database", "games.pgn", "nothere.pgn", "Error accessing @/nothere.pgn\n",
         "gambix: @/nothere.pgn: No such file or directory\n"},
        {"input is a folder", "folder", "nomoves.pgn", "Error opening @/folder for reading.\n", ""},
        {"database is a folder", "games.pgn", "folder", "Error opening @/folder for reading.\n",
         "gambix: @/folder: Is a directory\n"},
        {"database without games", "games.pgn", "empty.pgn",
         "Reading ECO database: @/empty.pgn...\nError: no opening lines in @/empty.pgn.\n", ""},
        {"database whose lines record nothing", "games.pgn", "nomoves.pgn",
         "Reading ECO database: @/nomoves.pgn...\nError: no opening lines in @/nomoves.pgn.\n", ""},
        {"SCID text without an entry", "games.pgn", "comments.eco",
         "Reading ECO database: @/comments.eco...\nError: no opening lines in @/comments.eco.\n",
         ""},
        {"table with a header only", "games.pgn", "header.tsv",
         "Reading ECO database: @/header.tsv...\nError: no opening lines in @/header.tsv.\n", ""},
    };
    for (const auto& c : cases) {
        std::string console;
        std::string errors;
        int status = 0;
        {
            ConsoleCapture capture;
            BufferedOutputFile output(dir.file("out.pgn"));
            setEcoCodes(DatabasePath(dir.file(c.input)), output, DatabasePath(dir.file(c.database)),
                        false);
            closeOutput(output);
            console = capture.text();
            errors = capture.errors();
            status = capture.exitStatus();
        }
        // The folder's path is known only at run time, so the cases write @ for it and each one is
        // replaced here before comparing.
        const auto inFolder = [&dir](std::string text) {
            for (std::size_t at; (at = text.find('@')) != std::string::npos;)
                text.replace(at, 1, dir.path().string());
            return text;
        };
        EXPECT_EQ(console, inFolder(c.console)) << c.name;
        EXPECT_EQ(errors, inFolder(c.errors)) << c.name;
        EXPECT_EQ(status, 1) << c.name;
        // The test opens the output file itself before the run, so a failed run leaves it empty
        // rather than absent.
        EXPECT_EQ(readFile(dir.file("out.pgn")), "") << c.name;
    }
}

}  // namespace
}  // namespace gambix
