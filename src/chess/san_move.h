// SanMove: what a move token says, read from its characters alone, before
// any man is looked at.
//
// A token is, in this order of tests: too short or too long to be a move
// (under 2 characters, or 32 and more), a result ("1-0", "0-1", "1/2-1/2"
// anywhere in it), long castling ("O-O-O" or "0-0-0" anywhere), short
// castling ("O-O" or "0-0"), or an ordinary move. The target of an ordinary
// move is read from the end of the token (before check and annotation
// marks and a promotion letter) or just before a "=" or an "ep"; a token
// whose target would lie before its first character is rejected. The token
// reads up to a zero byte in it.
//
// The source hints: a pawn move of four characters or more up to the
// target's rank names the source's file first (and its rank second when
// that is not an 'x' and the move is longer); a piece move names the file
// and then the rank, or the rank alone, after its letter. A file letter
// '`' and a rank digit '9' give the values that stand for no hint, so they
// name none, as they always have.
#pragma once

#include <cstdint>
#include <string_view>

#include "chess/chess_man.h"

namespace gambix {

struct SanMove {
    enum class Form {
        rejected,  // too short, too long, or a target before the token
        result,    // a result: nothing is played
        castling,
        ordinary
    };
    static constexpr std::int32_t noFile = -1;
    static constexpr std::int32_t noRank = Square::ranks;

    Form form = Form::rejected;
    std::string_view text;  // the token up to its first zero byte
    bool longCastling = false;
    ManKind kind = ManKind::pawn;  // the moving man; a token without a piece letter moves a pawn
    Square target;
    std::int32_t fileHint = noFile;
    std::int32_t rankHint = noRank;
    bool capture = false;  // an 'x' at or before the target's rank digit
    ManKind promotion = ManKind::none;

    // Both hints given: they name the source square itself.
    bool namesSource() const { return fileHint != noFile && rankHint != noRank; }
};

SanMove readSanMove(std::string_view token);

}  // namespace gambix
