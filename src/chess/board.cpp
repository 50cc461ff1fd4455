// The board of PGNGameParser: the ordered list of men and the per-square
// index beside it.
//
// board_[square] is the index in men_ of the first man (in list order)
// standing on the square, noMan when none does; occupants_[square] counts
// the men standing there, so that the rare square shared by two men is
// noticed. Men whose coordinates lie off the board (a token can send a man
// there) stand on no square; findMan looks for them by a scan, as the list
// itself would be searched.
#include <algorithm>

#include "chess/game_parser.h"

namespace gambix {

namespace {

struct InitialPosition {
    std::array<ChessMan, 32> men{};
    std::array<std::int16_t, 64> board{};
};

// The 32 men in set-up order; the tie-breaks of the source searches rest on
// this order.
constexpr InitialPosition makeInitialPosition() {
    InitialPosition p;
    constexpr auto black = ManColour::black;
    constexpr auto white = ManColour::white;
    const ManKind backRank[] = {ManKind::rook, ManKind::knight, ManKind::bishop};
    const std::int32_t leftColumn[] = {0, 1, 2};
    int n = 0;
    for (int k = 0; k < 3; ++k) {
        const std::int32_t left = leftColumn[k];
        p.men[n++] = {0, left, backRank[k], black};
        p.men[n++] = {0, 7 - left, backRank[k], black};
        p.men[n++] = {7, left, backRank[k], white};
        p.men[n++] = {7, 7 - left, backRank[k], white};
    }
    p.men[n++] = {0, 3, ManKind::queen, black};
    p.men[n++] = {0, 4, ManKind::king, black};
    p.men[n++] = {7, 3, ManKind::queen, white};
    p.men[n++] = {7, 4, ManKind::king, white};
    for (std::int32_t column = 0; column < 8; ++column) {
        p.men[n++] = {1, column, ManKind::pawn, black};
        p.men[n++] = {6, column, ManKind::pawn, white};
    }
    for (auto& square : p.board) square = -1;
    for (int i = 0; i < 32; ++i) {
        p.board[p.men[i].row * 8 + p.men[i].column] = static_cast<std::int16_t>(i);
    }
    return p;
}

constexpr InitialPosition initialPosition = makeInitialPosition();

}  // namespace

PGNGameParser::PGNGameParser() {
    candidates_.ownsItems = false;
    men_.reserve(32);
    positions_.reserve(256);
    clearBoard();
}

PGNGameParser::~PGNGameParser() = default;

void PGNGameParser::clearBoard() {
    men_.clear();
    board_.fill(noMan);
    occupants_.fill(0);
    offBoardMen_ = 0;
    positions_.clear();
}

void PGNGameParser::addMan(std::int32_t row, std::int32_t column, ManColour colour, ManKind kind) {
    men_.push_back(ChessMan{row, column, kind, colour});
    if (!onBoard(row, column)) {
        ++offBoardMen_;
        return;
    }
    const int square = squareOf(row, column);
    ++occupants_[square];
    if (board_[square] == noMan) board_[square] = static_cast<std::int16_t>(men_.size() - 1);
}

void PGNGameParser::setUpInitialPosition() {
    men_.assign(initialPosition.men.begin(), initialPosition.men.end());
    board_ = initialPosition.board;
    for (int square = 0; square < 64; ++square) {
        occupants_[square] = board_[square] == noMan ? 0 : 1;
    }
    offBoardMen_ = 0;
    positions_.clear();
}

int PGNGameParser::findManIndex(std::int32_t row, std::int32_t column) const {
    if (onBoard(row, column)) return board_[squareOf(row, column)];
    if (offBoardMen_ == 0) return noMan;
    for (std::size_t i = 0; i < men_.size(); ++i) {
        if (men_[i].row == row && men_[i].column == column) return static_cast<int>(i);
    }
    return noMan;
}

const ChessMan* PGNGameParser::findMan(std::int32_t row, std::int32_t column) const {
    const int index = findManIndex(row, column);
    return index == noMan ? nullptr : &men_[static_cast<std::size_t>(index)];
}

bool PGNGameParser::rowPathClear(std::int32_t row, std::int32_t a, std::int32_t b) const {
    for (std::int32_t c = std::min(a, b) + 1; c < std::max(a, b); ++c) {
        if (findManIndex(row, c) != noMan) return false;
    }
    return true;
}

bool PGNGameParser::columnPathClear(std::int32_t column, std::int32_t a, std::int32_t b) const {
    for (std::int32_t r = std::min(a, b) + 1; r < std::max(a, b); ++r) {
        if (findManIndex(r, column) != noMan) return false;
    }
    return true;
}

// Finds again the first man in list order on a square whose first man has
// left or changed.
void PGNGameParser::refreshSquare(int square) {
    board_[square] = noMan;
    if (occupants_[square] == 0) return;
    for (std::size_t i = 0; i < men_.size(); ++i) {
        if (onBoard(men_[i].row, men_[i].column) &&
            squareOf(men_[i].row, men_[i].column) == square) {
            board_[square] = static_cast<std::int16_t>(i);
            return;
        }
    }
}

void PGNGameParser::moveMan(int index, std::int32_t row, std::int32_t column) {
    ChessMan& man = men_[static_cast<std::size_t>(index)];
    const bool wasOn = onBoard(man.row, man.column);
    const int from = wasOn ? squareOf(man.row, man.column) : -1;
    man.row = row;
    man.column = column;
    if (wasOn) {
        --occupants_[from];
        if (board_[from] == index) refreshSquare(from);
    } else {
        --offBoardMen_;
    }
    if (!onBoard(row, column)) {
        ++offBoardMen_;
        return;
    }
    const int to = squareOf(row, column);
    ++occupants_[to];
    if (board_[to] == noMan || board_[to] > index) board_[to] = static_cast<std::int16_t>(index);
}

void PGNGameParser::removeMan(int index) {
    const ChessMan man = men_[static_cast<std::size_t>(index)];
    men_.erase(men_.begin() + index);
    // Every man behind the removed one moves up by one place in the list;
    // a square whose first man was one of them follows it.
    for (std::size_t i = static_cast<std::size_t>(index); i < men_.size(); ++i) {
        if (!onBoard(men_[i].row, men_[i].column)) continue;
        const int square = squareOf(men_[i].row, men_[i].column);
        if (board_[square] == static_cast<int>(i) + 1) board_[square] = static_cast<std::int16_t>(i);
    }
    if (!onBoard(man.row, man.column)) {
        --offBoardMen_;
        return;
    }
    const int square = squareOf(man.row, man.column);
    --occupants_[square];
    refreshSquare(square);
}

}  // namespace gambix
