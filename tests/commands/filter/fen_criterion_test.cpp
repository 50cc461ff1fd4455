// fen=: which FENs it takes, and which games reach the position it names.
#include "commands/filter/fen_criterion.h"

#include <gtest/gtest.h>

#include "commands/filter/filter.h"
#include "support_files/filter_fixtures.h"

namespace gambix {
namespace {

using testing::gamesOf;
using testing::runFilter;
using testing::TempDir;

// The placement field alone, as it stands after 1. e4 e5 2. Nf3 Nc6 3. Bb5. The tests append a
// side to move where it matters, so one constant serves both the placement-only and the fuller
// searches.
constexpr const char* ruyLopez = "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R";
constexpr const char* initial = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

// Each refusal is compared by its whole text, so rewording a message means changing the table too.
TEST(FenCriterion, FensThatAreNoneAreRefusedWithAReason) {
    struct Case {
        const char* text;
        const char* problem;  // nullptr: taken
    };
    // Ranks are named from the top down: in 8/8/8/4k4/... the fourth group is rank 5, and 4+1+4
    // makes its nine squares. A trailing slash opens a ninth, empty rank. Neighbouring digits
    // simply add up, so 332 is a good rank, and 44x is refused for its letter although 4+4 already
    // fills the rank. The taken cases also show that kings may be missing, that later fields may
    // be left out, that blanks and tabs around fields are allowed, and that castling rights may be
    // given as rook files (HAha).
    const Case cases[] = {
        {"fen=", "no position given"},
        {"fen=  \t ", "no position given"},
        {"fen=8/8/8/8/8/8/8/8/8", "the placement gives 9 ranks, not eight"},
        {"fen=8/8/8/8/8/8/8/8/", "the placement gives 9 ranks, not eight"},
        {"fen=8/8/8/8/8/8/8", "the placement gives 7 ranks, not eight"},
        {"fen=8/8/8/4k4/8/8/8/8", "rank 5 gives 9 squares, not eight"},
        {"fen=8/8/8/8/8/8/8/7", "rank 1 gives 7 squares, not eight"},
        {"fen=8/8/8/8/8/8/8/44x", "'x' is neither a man's letter nor a count of empty squares"},
        {"fen=8/8/8/8/9/8/8/8", "'9' is neither a man's letter nor a count of empty squares"},
        {"fen=8/8/8/8/8/8/8/8 W", "the side to move is w or b"},
        {"fen=8/8/8/8/8/8/8/8 w KQxq", "the castling field is \"-\" or letters of KQkq"},
        {"fen=8/8/8/8/8/8/8/8 w - e4", "the en passant field is \"-\" or a square of rank 3 or 6"},
        {"fen=8/8/8/8/8/8/8/8 w - - x 1", "the move counters are whole numbers"},
        {"fen=8/8/8/8/8/8/8/8 w - - 0 1 2", "a FEN has at most six fields"},
        {"fen=8/8/8/8/8/8/8/8", nullptr},
        {"fen=4k3/8/8/8/8/8/8/4K2R b", nullptr},
        {"fen=  rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR\tb KQkq e3 0 1 ", nullptr},
        {"fen=r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", nullptr},
        {"fen=8/8/8/8/8/8/8/332", nullptr},
    };
    for (const Case& c : cases) {
        const FilterCriteria criteria = parseCriteria(c.text);
        // The key is recognised even when its value is refused; the refusal shows only in the
        // missing fen and the problem text.
        EXPECT_EQ(criteria.key, FilterKey::fen) << c.text;
        EXPECT_EQ(criteria.fen.has_value(), c.problem == nullptr) << c.text;
        // A FEN that is taken must leave the problem empty, which is what the null pointer is
        // turned into here.
        EXPECT_EQ(criteria.problem, c.problem ? c.problem : "") << c.text;
    }
    // The value is one taken above, so only the upper-case key can be what makes this
    // unrecognised.
    EXPECT_EQ(parseCriteria("FEN=8/8/8/8/8/8/8/8").key, FilterKey::unrecognised);
}

// Builds a game in memory, without a reader. Every line in tags must end with a newline: the loop
// steps past each one found, and a last line without it would give npos, whose successor is 0, and
// start over. For the 11 characters of [Event "a"] the newline is at 11, from becomes 12, the
// size, and the loop ends.
Game gameOf(std::string tags, std::string moves) {
    Game game;
    std::size_t from = 0;
    while (from < tags.size()) {
        const std::size_t end = tags.find('\n', from);
        game.headers.addLine(std::string_view(tags).substr(from, end - from), true);
        from = end + 1;
    }
    // Comes after the loop because the tags are parsed from the lines already added.
    game.headers.parseTags();
    game.moveText = std::move(moves);
    return game;
}

TEST(FenCriterion, GamesReachThePositionAtAnyHalfMoveOfTheMainLine) {
    const std::string ruyBlack = std::string("fen=") + ruyLopez + " b";
    struct Case {
        std::string criterion;
        const char* tags;  // one line each
        const char* moves;
        bool selected;
    };
    const Case cases[] = {
        {ruyBlack, "[Event \"a\"]\n", "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 *\n", true},
        // Reached by another order of moves.
        {ruyBlack, "[Event \"a\"]\n", "1. Nf3 Nc6 2. e4 e5 3. Bb5 *\n", true},
        // The placement alone, whoever is to move; with White to move it is
        // never reached.
        {std::string("fen=") + ruyLopez, "[Event \"a\"]\n", "1. e4 e5 2. Nf3 Nc6 3. Bb5 *\n", true},
        {std::string("fen=") + ruyLopez + " w", "[Event \"a\"]\n", "1. e4 e5 2. Nf3 Nc6 3. Bb5 *\n",
         false},
        // Only the main line counts.
        {ruyBlack, "[Event \"a\"]\n", "1. e4 e5 2. Nf3 Nc6 (2... d6 3. Bb5) 3. Bc4 *\n", false},
        {ruyBlack, "[Event \"a\"]\n", "1. e4 e5 2. Nf3 *\n", false},
        // The start counts: the initial position, and a FEN tag's.
        {std::string("fen=") + initial + " w KQkq - 0 1", "[Event \"a\"]\n", "1. d4 *\n", true},
        {std::string("fen=") + initial, "[Event \"a\"]\n", "", true},
        {std::string("fen=") + initial + " b", "[Event \"a\"]\n", "1. d4 *\n", false},
        {ruyBlack,
         "[Event \"a\"]\n[FEN \"r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 "
         "3\"]\n",
         "3... a6 *\n", true},
        // A game from a FEN tag leaves the initial position behind.
        {std::string("fen=") + initial, "[Event \"a\"]\n[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n",
         "1. Kd2 *\n", false},
        // A null move keeps the placement and passes the move.
        {"fen=rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w", "[Event \"a\"]\n",
         "1. e4 -- 2. d4 *\n", true},
        // Chess960 castling as the replay plays it.
        {"fen=4k3/8/8/8/8/8/8/5RK1 b",
         "[Event \"a\"]\n[Variant \"Chess960\"]\n[FEN \"4k3/8/8/8/8/8/8/1K5R w - - 0 1\"]\n",
         "1. O-O *\n", true},
        // Reached right after a capture.
        {"fen=rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR", "[Event \"a\"]\n",
         "1. e4 d5 2. exd5 Nf6 *\n", true},
    };
    // One board serves all the cases, so a result must not depend on the position the game before
    // left on it.
    Board board;
    for (const Case& c : cases) {
        const FilterCriteria criteria = parseCriteria(c.criterion);
        // Must be an assertion that stops the test, since the next statement dereferences fen.
        ASSERT_TRUE(criteria.fen.has_value()) << c.criterion << ": " << criteria.problem;
        EXPECT_EQ(criteria.fen->matches(gameOf(c.tags, c.moves), board), c.selected)
            << c.criterion << " on " << c.moves;
    }
}

TEST(FenCriterion, AloneAndWithOtherCriteriaInFilter) {
    TempDir dir;
    const std::string db = dir.file("games.pgn");
    // The games differ in what the queries combine: A and C reach the Ruy Lopez position, after 6
    // and 5 half moves in all, while B (4) and D (5) never do.
    testing::writeFile(db,
                       "[White \"A\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n\n"
                       "[White \"B\"]\n[Result \"0-1\"]\n\n1. e4 c5 2. Nf3 d6 0-1\n\n"
                       "[White \"C\"]\n[Result \"0-1\"]\n\n1. Nf3 Nc6 2. e4 e5 3. Bb5 0-1\n\n"
                       "[White \"D\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bc4 1-0\n\n");
    const std::string ruy = std::string("fen=") + ruyLopez;
    struct Case {
        std::vector<std::string> criteria;
        std::vector<const char*> whites;
    };
    // Criteria narrow each other in whichever order they are given. With plies=5 both C and D have
    // the length but only C the position; after 1. e4 the position holds for A, B and D, and
    // white=B leaves one.
    const Case cases[] = {
        {{ruy}, {"A", "C"}},
        {{ruy, "result=0-1"}, {"C"}},
        {{"result=1-0", ruy}, {"A"}},
        {{ruy, "plies=5"}, {"C"}},
        {{ruy, "plies=7-99"}, {}},
        {{"fen=rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b", "white=B"}, {"B"}},
        {{std::string("fen=") + initial}, {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        const testing::FilterRun run = runFilter(dir, db, c.criteria);
        // Holds for the query that selects nothing as well: an empty result is no failure.
        EXPECT_EQ(run.status, 0) << c.criteria[0];
        std::vector<std::string> whites;
        for (const std::string& game : gamesOf(run.output)) {
            // The 8 is the length of the tag's opening up to and including its quote, so at is the
            // first letter of the name.
            const std::size_t at = game.find("[White \"") + 8;
            whites.push_back(game.substr(at, game.find('"', at) - at));
        }
        // Compared as sequences, so the games must also come out in database order.
        EXPECT_EQ(whites, std::vector<std::string>(c.whites.begin(), c.whites.end()))
            << c.criteria[0];
    }
    // Numbered by their place, as a position search numbers them.
    const testing::FilterRun run = runFilter(dir, db, {ruy, "result=0-1"});
    EXPECT_NE(run.console.find("Searching for " + ruy + "\nSearching for result=0-1\n"),
              std::string::npos)
        << run.console;
    // C is the only game selected, yet it carries 3, its place in the database.
    EXPECT_NE(run.console.find("0000003> C vs. "), std::string::npos) << run.console;
    EXPECT_NE(run.console.find("Scanned 4 games.\n"), std::string::npos) << run.console;
}

}  // namespace
}  // namespace gambix
