// Board: a chess board of men on which a game's move text is replayed,
// recording the placement of the men after every half-move as a FEN
// placement text (see fen_string.h). Callers compare the recorded texts;
// the last one is the game's end position.
//
// The board is the ordered list of men. Their order is the set-up order of
// the initial position; a captured man leaves the list and the others keep
// their order, and a move or promotion changes a man in place. Wherever
// several men could make a move, the first in this order wins (see
// executeMove), so the order is part of every result.
//
// How it is kept: each man has a slot of a fixed table, in list order, and
// a captured man only leaves its slot empty, so the order never needs
// fixing up. Beside it the board keeps, per square, the first man in list
// order standing there (two men share a square only after a castling rook
// was put on an occupied one; the earlier one is then found and written),
// and per side and kind the set of slots holding such men. The table holds
// up to 64 men; a replay never has more than the 32 of the set-up. The
// positions are recorded compactly (see position_list.h): a few bytes per
// half-move, so that a replay's memory stays a small multiple of its move
// text.
//
// A Board is a value of its own: it reads no file and holds no game, so
// each thread can keep one.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "chess/chess_man.h"
#include "chess/fen_string.h"
#include "chess/position_list.h"
#include "chess/san_move.h"
#include "chess/setup.h"
#include "chess/square.h"
#include "chess/trace.h"

namespace gambix {

class Board {
  public:
    static constexpr int maxMen = 64;
    // The men whose kind and colour codes lie below these are kept in sets
    // per side and kind; any other codes a man is given are still kept.
    static constexpr std::size_t kindCodes = 8;
    static constexpr std::size_t colourCodes = 2;

    Board();

    // --- The men ----------------------------------------------------------------

    // Puts a new man at the end of the list. A square off the board is kept
    // as given (such a man stands on no square). Ignored when maxMen men
    // have been put on the list since it was last emptied.
    void addMan(Square square, ManColour colour, ManKind kind);

    // Empties the board and the recorded positions, then puts the 32 men of
    // the initial position on it in their set-up order: the rooks (a8, h8,
    // a1, h1), the knights (b8, g8, b1, g1), the bishops (c8, f8, c1, f1),
    // d8, e8, d1, e1, then per file a..h the Black and then the White pawn.
    void setUpInitialPosition();

    // Removes every man and every recorded position.
    void clear();

    // Empties the board and the recorded positions and puts on it the men
    // of a FEN's placement field, in the order the field names them (rank
    // 8 from a to h, then rank 7, down to rank 1); sideToMove is Black
    // when the second field is exactly "b", White otherwise. False, with
    // the board left empty, when the placement does not give eight ranks of
    // eight squares with known letters. The other fields are not read.
    bool setUpPosition(std::string_view fen, ManColour& sideToMove);

    // The first man in list order standing on the square, or nullptr. The
    // pointer stays valid until the board is emptied or set up again.
    const ChessMan* findMan(Square square) const;

    // True when no man stands on a square strictly between files a and b
    // of the rank (between ranks a and b of the file); the end squares are
    // not looked at.
    bool rankPathClear(std::int32_t rank, std::int32_t a, std::int32_t b) const;
    bool filePathClear(std::int32_t file, std::int32_t a, std::int32_t b) const;

    // A copy of the men, in list order.
    std::vector<ChessMan> men() const;

    // The men still on the list, on the board or off it. A replay never
    // adds a man (a capture removes one, a promotion changes one), so the
    // count never grows while a game is replayed.
    int menOnList() const { return std::popcount(living_); }
    // The letter on each square now (0 for an empty one): after a recorded
    // position, the board that position shows.
    const BoardLetters& boardLetters() const { return letters_; }

    // --- The replay -------------------------------------------------------------

    // Replays a move text from the setup, recording a position per executed
    // half-move (a null move "--" records the unchanged board). True when
    // the text was read up to a result or its end without a failed move;
    // false when a move failed (the board then shows the position the
    // failure left), when the setup's FEN is invalid (the board is then
    // empty and no position recorded) or when the move text is empty (board
    // and positions are then left as they were). A trace, when given, is
    // told of the replay and of every move.
    bool replay(std::string_view moveText, const Setup& setup, Trace* trace);

    // Called after each position the replay records, with its index;
    // returning false ends the replay there, as the end of the move text
    // would (for a caller that already knows what it looked for).
    using PositionWatch = std::function<bool(std::size_t index)>;
    bool replay(std::string_view moveText, const Setup& setup, Trace* trace,
                const PositionWatch& watch);
    // Inside a watch: the side whose move comes next in the position just
    // recorded.
    ManColour sideToMove() const { return toMove_; }

    // Sets the board up as a replay from the setup begins, in the position
    // no half-move has been played in yet, and tells the side that moves
    // first. False, with the board empty, when the setup's FEN is invalid.
    bool setUp(const Setup& setup, ManColour& sideToMove) {
        return setUpStart(setup, sideToMove, nullptr);
    }

    // Plays one move token for one side (see SanMove for how it is read): a
    // result (true, nothing changes), castling, or a SAN or long-algebraic
    // move. True when a man was moved (one position is then recorded). A
    // failed token may still have changed the board: a man on the target
    // square is removed and a castling rook moved before the moving man is
    // looked up. Rejected tokens change nothing.
    //
    // Castling moves the man on the e file of the side's home rank two
    // squares and the man in the corner beside the king's target, whatever
    // they are; after a replay whose setup asks for Chess960 (and until the
    // board is set up for another replay) it moves the side's first king
    // and, of the side's rooks on the king's rank on the castling side, the
    // one farthest from it, to the king's and the rook's squares of
    // standard castling on that rank. A man already on its square stays;
    // without a king or such a rook nothing moves and the token fails.
    bool executeMove(std::string_view token, ManColour colour, Trace* trace);

    // Records the placement text of the board as the newest position.
    void generateFen(Trace* trace);

    // The position after each executed half-move of the last replay, oldest
    // first: element i follows half-move i + 1. The initial position is not
    // recorded. The list is valid until the next replay or board change;
    // its elements are FENString values made when asked for.
    PositionList positions() const { return PositionList(positions_); }

  private:
    static constexpr int noMan = -1;
    using SlotSet = std::uint64_t;  // a set of slots, bit i for slot i

    static SlotSet slotBit(int slot) { return SlotSet{1} << slot; }
    static int firstSlot(SlotSet set) { return std::countr_zero(set); }

    const ChessMan& manIn(int slot) const { return slots_[static_cast<std::size_t>(slot)]; }
    int slotOf(const ChessMan* man) const { return static_cast<int>(man - slots_.data()); }
    // The slots of the men of a side and kind, in list order.
    SlotSet menOf(ManKind kind, ManColour colour) const;
    void joinKindSet(int slot);
    void leaveKindSet(int slot);
    int findManIndex(Square square) const {
        if (square.onBoard()) return board_[static_cast<std::size_t>(square.index())];
        return offBoardMen_ == 0 ? noMan : findOffBoard(square);
    }
    int findOffBoard(Square square) const;
    void moveMan(int slot, Square to);
    void removeMan(int slot);
    void promoteMan(int slot, ManKind kind);
    void leaveSquare(int square, int slot);
    void enterSquare(int square, int slot);
    void refreshSquare(int square);
    void showOnSquare(int square, int slot);

    // The replay (move_scanner.cpp, fen_setup.cpp).
    bool setUpStart(const Setup& setup, ManColour& sideToMove, Trace* trace);
    bool playToken(std::string_view token, ManColour side, Trace* trace);

    // Move execution (move_execution.cpp).
    bool playMove(const SanMove& move, ManColour colour, Trace* trace);
    bool playCastling(ManColour colour, bool longSide, Trace* trace);
    bool playChess960Castling(ManColour colour, bool longSide, Trace* trace);
    bool completeMove(ManKind kind, Square source, Square target, ManKind promotion, Trace* trace);

    // The source searches (source_search.cpp, king_safety.cpp).
    Square findSource(const SanMove& move, ManColour colour, Trace* trace) const;
    Square findPawnSource(ManColour colour, std::int32_t fileHint, Square target,
                          bool capture) const;
    const ChessMan* findKingSource(ManColour colour) const;
    // A hint that the token does not give matches no man, not even one
    // sent off the board onto the file or rank it stands for.
    const ChessMan* findPieceSource(ManKind kind, ManColour colour, std::int32_t fileHint,
                                    std::int32_t rankHint, Square target) const;
    bool reaches(const ChessMan& man, Square target) const;
    bool lineClear(const ChessMan& man, Square target) const;
    bool leavesKingSafe(const ChessMan& man, Square target) const;
    bool squareAttacked(Square square, ManColour defender, int fromSquare, int toSquare,
                        int moverSlot) const;
    int hypotheticalManAt(int square, int fromSquare, int toSquare, int moverSlot) const;

    std::array<ChessMan, maxMen> slots_{};
    int slotCount_ = 0;   // slots used since the list was last emptied
    SlotSet living_ = 0;  // the slots whose man is still on the list
    std::array<SlotSet, colourCodes * kindCodes> kindSets_{};  // per colour and kind code
    SlotSet unusualMen_ = 0;                          // men whose codes lie outside those ranges
    std::array<std::int8_t, Square::count> board_{};  // first man in list order per square
    std::array<std::uint8_t, Square::count> occupants_{};  // how many men stand on each square
    int offBoardMen_ = 0;                                  // men standing on no square
    // The letter shown on each square (0 for none), from which the
    // positions are recorded.
    BoardLetters letters_{};
    std::uint64_t changedSquares_ = 0;  // bit per square: its letter changed since the last record
    bool chess960_ = false;             // castling by the Chess960 rule (the last replay's setup)
    ManColour toMove_ = ManColour::white;  // of the replay's newest position
    PositionStore positions_;
};

}  // namespace gambix
