// PGNGameParser: the game reader with a chess board attached.
//
// After a game has been read, playMoveText replays its move text on the
// board, move by move, and records the placement of the men after every
// half-move as a FEN placement text (see fen_string.h). Callers compare the
// recorded texts; the last one is the game's end position.
//
// The board is the ordered list of men. Their order is the set-up order of
// the initial position; a captured man leaves the list and the others keep
// their order, and a move or promotion changes a man in place. Wherever
// several men could make a move, the first in this order wins (see
// executeMove), so the order is part of every result. Beside the list the
// parser keeps, for each square, the first man in list order standing on
// it, so that "who stands here" costs no scan; two men share a square only
// after a castling rook has been put on an occupied one, and then the
// earlier man in the list is the one found and the one written.
//
// The replay checks no more legality than it needs to pick the man that
// moves, and nothing is allocated per move once the parser's buffers have
// grown to the longest game seen.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "chess/chess_man.h"
#include "chess/fen_string.h"
#include "pgn/pgn.h"
#include "support/support.h"

namespace gambix {

// A square as (row, column); (-1, -1) when a search found no source.
struct Square {
    std::int32_t row;
    std::int32_t column;
};

class PGNGameParser : public PGNGameReader {
public:
    PGNGameParser();
    ~PGNGameParser() override;

    // --- The board ------------------------------------------------------------

    // Puts a new man at the end of the list. Coordinates outside the board
    // are kept as given (such a man stands on no square).
    void addMan(std::int32_t row, std::int32_t column, ManColour colour, ManKind kind);

    // Empties the board and the recorded positions, then puts the 32 men of
    // the initial position on it in their set-up order: the rooks (a8, h8,
    // a1, h1), the knights (b8, g8, b1, g1), the bishops (c8, f8, c1, f1),
    // d8, e8, d1, e1, then per file a..h the Black and then the White pawn.
    void setUpInitialPosition();

    // Removes every man and every recorded position.
    void clearBoard();

    // The first man in list order standing on (row, column), or nullptr.
    // The pointer stays valid until the board changes.
    const ChessMan* findMan(std::int32_t row, std::int32_t column) const;

    // True when no man stands on a square strictly between columns a and b
    // of the row (between rows a and b of the column); the end squares are
    // not looked at.
    bool rowPathClear(std::int32_t row, std::int32_t a, std::int32_t b) const;
    bool columnPathClear(std::int32_t column, std::int32_t a, std::int32_t b) const;

    // The men in list order.
    std::span<const ChessMan> men() const { return men_; }

    // --- The replay -----------------------------------------------------------

    // Replays the move text of the game last read from the initial position,
    // recording a position per executed half-move. True when the whole text
    // was scanned without a failed move; false when a move failed (the board
    // then shows the position the failure left) or when the move text is
    // empty (board and positions are then left as they were). With verbose,
    // prints the trace of the scan and of every move.
    bool playMoveText(bool verbose);

    // Plays one move token for one side: a result text (true, nothing
    // changes), castling, or a SAN or long-algebraic move. True when a man
    // was moved (one position is then recorded). A failed token may still
    // have changed the board: a man on the target square is removed and a
    // castling rook moved before the moving man is looked up. Tokens of 32
    // characters or more fail and change nothing.
    bool executeMove(std::string_view token, ManColour colour, bool verbose);

    // The square the moving man comes from, for a move of the kind to the
    // target; prefix is the token up to and including the target's rank
    // digit, where the source's file or rank may be named. (-1, -1) when no
    // man qualifies.
    Square findSource(ManKind kind, ManColour colour, std::int32_t targetRow,
                      std::int32_t targetColumn, std::string_view prefix, bool verbose);

    // Records the placement text of the board as the newest position.
    void generateFen(bool verbose);

    // The position after each executed half-move of the last replay, oldest
    // first: element i follows half-move i + 1. The initial position is not
    // recorded.
    std::span<const FENString> positions() const { return positions_; }

    // Where the pawn and king searches leave the square they found.
    ChessMan sourceScratch{};

private:
    static constexpr std::int16_t noMan = -1;

    static bool onBoard(std::int32_t row, std::int32_t column) {
        return static_cast<std::uint32_t>(row) < 8 && static_cast<std::uint32_t>(column) < 8;
    }
    static int squareOf(std::int32_t row, std::int32_t column) { return row * 8 + column; }

    int indexOf(const ChessMan* man) const { return static_cast<int>(man - men_.data()); }
    int findManIndex(std::int32_t row, std::int32_t column) const;
    void moveMan(int index, std::int32_t row, std::int32_t column);
    void removeMan(int index);
    void refreshSquare(int square);

    // Move execution (move_execution.cpp).
    bool playCastling(ManColour colour, bool longSide, bool verbose);
    bool playOrdinaryMove(std::string_view token, ManColour colour, bool verbose);
    bool completeMove(ManKind kind, Square source, Square target, ManKind promotion,
                      bool verbose);

    // The source searches (source_search.cpp).
    void findPawnSource(ManColour colour, std::int32_t columnHint, std::int32_t targetRow,
                        std::int32_t targetColumn, bool capture);
    const ChessMan* findKingSource(ManColour colour);
    const ChessMan* findPieceSource(ManKind kind, ManColour colour, std::int32_t rowHint,
                                    std::int32_t columnHint, Square target);
    bool reaches(const ChessMan& man, Square target) const;
    bool lineClear(const ChessMan& man, Square target) const;
    bool leavesKingSafe(const ChessMan& man, Square target) const;
    bool squareAttacked(Square square, ManColour defender, int fromSquare, int toSquare,
                        int moverIndex) const;
    int hypotheticalManAt(int square, int fromSquare, int toSquare, int moverIndex) const;

    std::vector<ChessMan> men_;
    std::array<std::int16_t, 64> board_{};      // first man in list order per square
    std::array<std::int16_t, 64> occupants_{};  // how many men stand on each square
    int offBoardMen_ = 0;                       // men standing on no square
    std::vector<FENString> positions_;
    Array<const ChessMan> candidates_{4, 4};  // the men a piece search looks at
    std::vector<char> work_;            // the working copy of the move text
};

}  // namespace gambix
