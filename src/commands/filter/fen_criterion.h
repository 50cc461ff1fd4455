// The fen= criterion: the games that stand in a given position at some
// half-move of their main line, the position they start from included. The
// position is a FEN's placement, alone or with the side to move; a whole
// FEN is taken too, its other fields checked but not compared (castling
// rights and en passant are not part of a placement).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "chess/chess.h"
#include "pgn/pgn.h"

namespace gambix {

class FenCriterion {
  public:
    // The criterion for the value after "fen=", or nothing with why not in
    // `problem` (a clause that completes "... criteria [TEXT]: ").
    static std::optional<FenCriterion> parse(std::string_view value, std::string& problem);

    // Replays the game on the board (from its FEN tag when it has one, with
    // its castling rule) and tells whether it reaches the position; the
    // replay stops at the first position that matches, or once fewer men
    // are left than the position shows.
    bool matches(const Game& game, Board& board) const;

  private:
    bool standsIn(const Board& board, ManColour toMove) const {
        return board.boardLetters() == letters_ && (!side_ || *side_ == toMove);
    }

    BoardLetters letters_{};
    int men_ = 0;
    std::optional<ManColour> side_;  // nothing: either side to move
};

}  // namespace gambix
