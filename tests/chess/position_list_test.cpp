#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/chess.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

// The positions of a replay, read in order and by number, over several
// whole-board keys and with a capture and a castling among the changes;
// each must be the text the trace printed when it was recorded.
TEST(PositionList, InOrderAndByNumberGiveTheRecordedTexts) {
    std::string moves = "1. e4 d5 2. exd5 Qxd5 3. Nf3 Bg4 4. Be2 Nc6 5. O-O O-O-O ";
    for (int k = 0; k < 40; ++k) moves += "Nh4 Qa5 Nf3 Qd5 ";
    moves += "*";
    Board board;
    std::string trace;
    {
        TextTrace capture;
        ASSERT_TRUE(board.replay(moves, Setup::initial(), &capture));
        trace = capture.text();
    }
    std::vector<std::string> recorded;
    for (std::size_t at = trace.find("FEN = "); at != std::string::npos;
         at = trace.find("FEN = ", at + 1)) {
        recorded.push_back(trace.substr(at + 6, trace.find('\n', at) - at - 6));
    }
    const auto positions = board.positions();
    ASSERT_EQ(positions.size(), 10u + 160u);
    ASSERT_EQ(recorded.size(), positions.size());
    EXPECT_EQ(recorded[9], "2kr1bnr/ppp1pppp/2n5/3q4/6b1/5N2/PPPPBPPP/RNBQ1RK1/");

    std::size_t i = 0;
    for (const FENString& fen : positions) {
        EXPECT_EQ(placementText(fen), recorded[i]) << i;
        ++i;
    }
    EXPECT_EQ(i, recorded.size());
    for (std::size_t k : {std::size_t{0}, std::size_t{63}, std::size_t{64}, std::size_t{65},
                          std::size_t{128}, recorded.size() - 1}) {
        const FENString fen = positions[k];
        EXPECT_EQ(placementText(fen), recorded[k]) << k;
    }
    const FENString last = positions.back();
    EXPECT_EQ(placementText(last), recorded.back());
}

}  // namespace
}  // namespace gambix
