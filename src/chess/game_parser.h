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
// executeMove), so the order is part of every result.
//
// How it is kept: each man has a slot of a fixed table, in list order, and
// a captured man only leaves its slot empty, so the order never needs
// fixing up. Beside it the parser keeps, per square, the first man in list
// order standing there (two men share a square only after a castling rook
// was put on an occupied one; the earlier one is then found and written),
// and per side and kind the set of slots holding such men. The table holds
// up to 64 men; a replay never has more than the 32 of the set-up. The
// positions are recorded compactly (see position_list.h): a few bytes per
// half-move, so that a replay's memory stays a small multiple of its move
// text.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "chess/chess_man.h"
#include "chess/fen_string.h"
#include "chess/position_list.h"
#include "pgn/pgn.h"

namespace gambix {

// A square as (row, column); (-1, -1) when a search found no source.
struct Square {
    std::int32_t row;
    std::int32_t column;
};

class PGNGameParser : public PGNGameReader {
  public:
    static constexpr int maxMen = 64;

    PGNGameParser();
    ~PGNGameParser() override;

    // --- The board ------------------------------------------------------------

    // Puts a new man at the end of the list. Coordinates outside the board
    // are kept as given (such a man stands on no square). Ignored when
    // maxMen men have been put on the list since it was last emptied.
    void addMan(std::int32_t row, std::int32_t column, ManColour colour, ManKind kind);

    // Empties the board and the recorded positions, then puts the 32 men of
    // the initial position on it in their set-up order: the rooks (a8, h8,
    // a1, h1), the knights (b8, g8, b1, g1), the bishops (c8, f8, c1, f1),
    // d8, e8, d1, e1, then per file a..h the Black and then the White pawn.
    void setUpInitialPosition();

    // Removes every man and every recorded position.
    void clearBoard();

    // Empties the board and the recorded positions and puts on it the men
    // of a FEN's placement field, in the order the field names them (rank
    // 8 from a to h, then rank 7, down to rank 1); sideToMove is Black
    // when the second field is exactly "b", White otherwise. False, with
    // the board left empty, when the placement does not give eight ranks of
    // eight squares with known letters. The other fields are not read.
    bool setUpPosition(std::string_view fen, ManColour& sideToMove);

    // The first man in list order standing on (row, column), or nullptr.
    // The pointer stays valid until the board is emptied or set up again.
    const ChessMan* findMan(std::int32_t row, std::int32_t column) const;

    // True when no man stands on a square strictly between columns a and b
    // of the row (between rows a and b of the column); the end squares are
    // not looked at.
    bool rowPathClear(std::int32_t row, std::int32_t a, std::int32_t b) const;
    bool columnPathClear(std::int32_t column, std::int32_t a, std::int32_t b) const;

    // A copy of the men, in list order.
    std::vector<ChessMan> men() const;

    // --- The replay -----------------------------------------------------------

    // Replays the move text of the game last read, from the position of
    // its FEN tag when its header lines have one (the last FEN line counts)
    // and from the initial position otherwise, recording a position per
    // executed half-move (a null move "--" records the unchanged board).
    // True when the text was read up to a result or its end without a
    // failed move; false when a move failed (the board then shows the
    // position the failure left), when the FEN tag is invalid (the board is
    // then empty and no position recorded) or when the move text is empty
    // (board and positions are then left as they were). With verbose,
    // prints the trace of the replay and of every move.
    bool playMoveText(bool verbose);

    // Called after each position the replay records, with its index;
    // returning false ends the replay there, as the end of the move text
    // would (for a caller that already knows what it looked for).
    using PositionWatch = std::function<bool(std::size_t index)>;
    bool playMoveText(bool verbose, const PositionWatch& watch);

    // The men still on the list, on the board or off it. A replay never
    // adds a man (a capture removes one, a promotion changes one), so the
    // count never grows while a game is replayed.
    int menOnList() const { return std::popcount(living_); }
    // The letter on each square now (0 for an empty one): after a recorded
    // position, the board that position shows.
    const BoardLetters& boardLetters() const { return letters_; }

    // Plays one move token for one side: a result text (true, nothing
    // changes), castling, or a SAN or long-algebraic move. True when a man
    // was moved (one position is then recorded). A failed token may still
    // have changed the board: a man on the target square is removed and a
    // castling rook moved before the moving man is looked up. The token
    // reads up to a zero byte in it; tokens of 32 characters or more, and
    // those whose target square would lie before their first character,
    // fail and change nothing.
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
    // recorded. The list is valid until the next replay or board change;
    // its elements are FENString values made when asked for.
    PositionList positions() const { return PositionList(positions_); }

    // Where the pawn and king searches leave the square they found.
    ChessMan sourceScratch{};

  private:
    static constexpr int noMan = -1;
    using SlotSet = std::uint64_t;  // a set of slots, bit i for slot i

    static bool onBoard(std::int32_t row, std::int32_t column) {
        return static_cast<std::uint32_t>(row) < 8 && static_cast<std::uint32_t>(column) < 8;
    }
    static int squareOf(std::int32_t row, std::int32_t column) { return row * 8 + column; }
    static SlotSet slotBit(int slot) { return SlotSet{1} << slot; }
    static int firstSlot(SlotSet set) { return std::countr_zero(set); }

    const ChessMan& manIn(int slot) const { return slots_[static_cast<std::size_t>(slot)]; }
    int slotOf(const ChessMan* man) const { return static_cast<int>(man - slots_.data()); }
    // The slots of the men of a side and kind, in list order.
    SlotSet menOf(ManKind kind, ManColour colour) const;
    void joinKindSet(int slot);
    void leaveKindSet(int slot);
    int findManIndex(std::int32_t row, std::int32_t column) const {
        if (onBoard(row, column)) return board_[static_cast<std::size_t>(squareOf(row, column))];
        return offBoardMen_ == 0 ? noMan : findOffBoard(row, column);
    }
    int findOffBoard(std::int32_t row, std::int32_t column) const;
    void moveMan(int slot, std::int32_t row, std::int32_t column);
    void removeMan(int slot);
    void promoteMan(int slot, ManKind kind);
    void leaveSquare(int square, int slot);
    void enterSquare(int square, int slot);
    void refreshSquare(int square);
    void showOnSquare(int square, int slot);

    // The replay (move_scanner.cpp, fen_setup.cpp).
    bool setUpStartPosition(ManColour& sideToMove, bool verbose);
    bool playToken(std::string_view token, ManColour side, bool verbose);

    // Move execution (move_execution.cpp).
    // Where a token first holds the characters its reading depends on; -1
    // where it holds none.
    struct TokenMarks {
        bool dash = false;
        std::ptrdiff_t equals = -1;   // '='
        std::ptrdiff_t ep = -1;       // "ep"
        std::ptrdiff_t capture = -1;  // 'x'
    };
    bool playCastling(ManColour colour, bool longSide, bool verbose);
    bool playOrdinaryMove(std::string_view token, const TokenMarks& marks, ManColour colour,
                          bool verbose);
    bool completeMove(ManKind kind, Square source, Square target, ManKind promotion, bool verbose);

    // The source searches (source_search.cpp, king_safety.cpp).
    Square findSourceOf(ManKind kind, ManColour colour, Square target, std::string_view prefix,
                        bool capture, bool verbose);
    void findPawnSource(ManColour colour, std::int32_t columnHint, std::int32_t targetRow,
                        std::int32_t targetColumn, bool capture);
    const ChessMan* findKingSource(ManColour colour);
    // A hint that the token does not give is -1 and matches no man, not
    // even one sent off the board onto row or column -1.
    const ChessMan* findPieceSource(ManKind kind, ManColour colour, std::int32_t rowHint,
                                    std::int32_t columnHint, Square target);
    bool reaches(const ChessMan& man, Square target) const;
    bool lineClear(const ChessMan& man, Square target) const;
    bool leavesKingSafe(const ChessMan& man, Square target) const;
    bool squareAttacked(Square square, ManColour defender, int fromSquare, int toSquare,
                        int moverSlot) const;
    int hypotheticalManAt(int square, int fromSquare, int toSquare, int moverSlot) const;

    std::array<ChessMan, maxMen> slots_{};
    int slotCount_ = 0;                         // slots used since the list was last emptied
    SlotSet living_ = 0;                        // the slots whose man is still on the list
    std::array<SlotSet, 16> kindSets_{};        // per colour code (0, 1) and kind code (0..7)
    SlotSet unusualMen_ = 0;                    // men whose codes lie outside those ranges
    std::array<std::int8_t, 64> board_{};       // first man in list order per square
    std::array<std::uint8_t, 64> occupants_{};  // how many men stand on each square
    int offBoardMen_ = 0;                       // men standing on no square
    // The letter shown on each square (0 for none), from which the
    // positions are recorded.
    BoardLetters letters_{};
    std::uint64_t changedSquares_ = 0;  // bit per square: its letter changed since the last record
    PositionStore positions_;
};

}  // namespace gambix
