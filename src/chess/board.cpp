// The board: the men in their slots, and what is kept beside them for
// lookups.
//
// slots_[0 .. slotCount_) hold the men ever put on the list since it was
// last emptied, in list order; living_ says which are still on it. board_
// gives, per square, the slot of the first living man (in list order)
// standing there, noMan when none; occupants_ counts the men there, so that
// the rare square shared by two men is noticed. Men whose coordinates lie
// off the board (a token can send a man there) stand on no square; findMan
// looks for them by a scan, as the list itself would be searched.
#include "chess/board.h"

#include <algorithm>

namespace gambix {

namespace {

constexpr std::size_t kindSetCount = Board::colourCodes * Board::kindCodes;

constexpr bool usualCodes(ManKind kind, ManColour colour) {
    return static_cast<std::uint32_t>(kind) < Board::kindCodes &&
           static_cast<std::uint32_t>(colour) < Board::colourCodes;
}

constexpr std::size_t kindSetIndex(ManKind kind, ManColour colour) {
    return static_cast<std::size_t>(colour) * Board::kindCodes + static_cast<std::size_t>(kind);
}

// FEN letters by colour and kind code, for the codes a man can have.
constexpr std::array<char, kindSetCount> letterTable = [] {
    std::array<char, kindSetCount> table{};
    for (int kind = 1; kind <= 6; ++kind) {
        table[kindSetIndex(static_cast<ManKind>(kind), ManColour::white)] =
            fenLetter(static_cast<ManKind>(kind), ManColour::white);
        table[kindSetIndex(static_cast<ManKind>(kind), ManColour::black)] =
            fenLetter(static_cast<ManKind>(kind), ManColour::black);
    }
    return table;
}();

char letterOf(const ChessMan& man) {
    if (usualCodes(man.kind, man.colour)) return letterTable[kindSetIndex(man.kind, man.colour)];
    return fenLetter(man.kind, man.colour);
}

constexpr Square at(const char (&name)[3]) { return Square::named(name[0], name[1]); }

constexpr auto white = ManColour::white;
constexpr auto black = ManColour::black;

// The 32 men in set-up order; the tie-breaks of the source searches rest on
// this order.
constexpr std::array<ChessMan, 32> setUpOrder = {{
    // The rooks, the knights and the bishops: Black's queen side and king
    // side, then White's.
    {at("a8"), ManKind::rook, black},
    {at("h8"), ManKind::rook, black},
    {at("a1"), ManKind::rook, white},
    {at("h1"), ManKind::rook, white},
    {at("b8"), ManKind::knight, black},
    {at("g8"), ManKind::knight, black},
    {at("b1"), ManKind::knight, white},
    {at("g1"), ManKind::knight, white},
    {at("c8"), ManKind::bishop, black},
    {at("f8"), ManKind::bishop, black},
    {at("c1"), ManKind::bishop, white},
    {at("f1"), ManKind::bishop, white},
    // The queens and kings, Black's pair first.
    {at("d8"), ManKind::queen, black},
    {at("e8"), ManKind::king, black},
    {at("d1"), ManKind::queen, white},
    {at("e1"), ManKind::king, white},
    // The pawns, file by file: Black's, then White's.
    {at("a7"), ManKind::pawn, black},
    {at("a2"), ManKind::pawn, white},
    {at("b7"), ManKind::pawn, black},
    {at("b2"), ManKind::pawn, white},
    {at("c7"), ManKind::pawn, black},
    {at("c2"), ManKind::pawn, white},
    {at("d7"), ManKind::pawn, black},
    {at("d2"), ManKind::pawn, white},
    {at("e7"), ManKind::pawn, black},
    {at("e2"), ManKind::pawn, white},
    {at("f7"), ManKind::pawn, black},
    {at("f2"), ManKind::pawn, white},
    {at("g7"), ManKind::pawn, black},
    {at("g2"), ManKind::pawn, white},
    {at("h7"), ManKind::pawn, black},
    {at("h2"), ManKind::pawn, white},
}};

// What the board keeps beside the men, for the initial position.
struct InitialPosition {
    std::array<std::int8_t, Square::count> board{};
    BoardLetters letters{};
    std::array<std::uint64_t, kindSetCount> kindSets{};
};

constexpr InitialPosition makeInitialPosition() {
    InitialPosition p;
    for (auto& square : p.board) square = -1;
    for (std::size_t i = 0; i < setUpOrder.size(); ++i) {
        const ChessMan& man = setUpOrder[i];
        const auto square = static_cast<std::size_t>(man.square.index());
        p.board[square] = static_cast<std::int8_t>(i);
        p.letters[square] = fenLetter(man.kind, man.colour);
        p.kindSets[kindSetIndex(man.kind, man.colour)] |= std::uint64_t{1} << i;
    }
    return p;
}

constexpr InitialPosition initialPosition = makeInitialPosition();

}  // namespace

Board::Board() { clear(); }

void Board::clear() {
    slotCount_ = 0;
    living_ = 0;
    kindSets_.fill(0);
    unusualMen_ = 0;
    board_.fill(noMan);
    occupants_.fill(0);
    letters_.fill(0);
    offBoardMen_ = 0;
    positions_.clear();
}

void Board::setUpInitialPosition() {
    std::copy(setUpOrder.begin(), setUpOrder.end(), slots_.begin());
    slotCount_ = static_cast<int>(setUpOrder.size());
    living_ = (SlotSet{1} << setUpOrder.size()) - 1;
    kindSets_ = initialPosition.kindSets;
    unusualMen_ = 0;
    board_ = initialPosition.board;
    for (std::size_t square = 0; square < board_.size(); ++square) {
        occupants_[square] = board_[square] == noMan ? 0 : 1;
    }
    letters_ = initialPosition.letters;
    offBoardMen_ = 0;
    positions_.clear();
}

void Board::addMan(Square square, ManColour colour, ManKind kind) {
    if (slotCount_ == maxMen) return;
    const int slot = slotCount_++;
    slots_[static_cast<std::size_t>(slot)] = ChessMan{square, kind, colour};
    living_ |= slotBit(slot);
    joinKindSet(slot);
    if (square.onBoard()) {
        enterSquare(square.index(), slot);
    } else {
        ++offBoardMen_;
    }
}

std::vector<ChessMan> Board::men() const {
    std::vector<ChessMan> list;
    for (SlotSet set = living_; set != 0; set &= set - 1) list.push_back(manIn(firstSlot(set)));
    return list;
}

Board::SlotSet Board::menOf(ManKind kind, ManColour colour) const {
    if (usualCodes(kind, colour)) return kindSets_[kindSetIndex(kind, colour)];
    SlotSet found = 0;
    for (SlotSet set = unusualMen_; set != 0; set &= set - 1) {
        const int slot = firstSlot(set);
        if (manIn(slot).kind == kind && manIn(slot).colour == colour) found |= slotBit(slot);
    }
    return found;
}

void Board::joinKindSet(int slot) {
    const ChessMan& man = manIn(slot);
    if (usualCodes(man.kind, man.colour)) {
        kindSets_[kindSetIndex(man.kind, man.colour)] |= slotBit(slot);
    } else {
        unusualMen_ |= slotBit(slot);
    }
}

void Board::leaveKindSet(int slot) {
    const ChessMan& man = manIn(slot);
    if (usualCodes(man.kind, man.colour)) {
        kindSets_[kindSetIndex(man.kind, man.colour)] &= ~slotBit(slot);
    } else {
        unusualMen_ &= ~slotBit(slot);
    }
}

int Board::findOffBoard(Square square) const {
    for (SlotSet set = living_; set != 0; set &= set - 1) {
        const int slot = firstSlot(set);
        if (manIn(slot).square == square) return slot;
    }
    return noMan;
}

const ChessMan* Board::findMan(Square square) const {
    const int slot = findManIndex(square);
    return slot == noMan ? nullptr : &manIn(slot);
}

bool Board::rankPathClear(std::int32_t rank, std::int32_t a, std::int32_t b) const {
    for (std::int32_t file = std::min(a, b) + 1; file < std::max(a, b); ++file) {
        if (findManIndex(Square(file, rank)) != noMan) return false;
    }
    return true;
}

bool Board::filePathClear(std::int32_t file, std::int32_t a, std::int32_t b) const {
    for (std::int32_t rank = std::min(a, b) + 1; rank < std::max(a, b); ++rank) {
        if (findManIndex(Square(file, rank)) != noMan) return false;
    }
    return true;
}

// Makes a man (or none) the one a square shows, and keeps its letter.
__attribute__((always_inline)) inline void Board::showOnSquare(int square, int slot) {
    board_[square] = static_cast<std::int8_t>(slot);
    const char letter = slot == noMan ? '\0' : letterOf(manIn(slot));
    if (letters_[square] != letter) {
        letters_[square] = letter;
        changedSquares_ |= std::uint64_t{1} << square;
    }
}

// Finds again the first man in list order on a square whose first man has
// left.
void Board::refreshSquare(int square) {
    if (occupants_[square] != 0) {
        for (SlotSet set = living_; set != 0; set &= set - 1) {
            const int slot = firstSlot(set);
            const Square on = manIn(slot).square;
            if (on.onBoard() && on.index() == square) {
                showOnSquare(square, slot);
                return;
            }
        }
    }
    showOnSquare(square, noMan);
}

// A man (already gone from the square, or off the list) leaves it.
__attribute__((always_inline)) inline void Board::leaveSquare(int square, int slot) {
    --occupants_[square];
    if (board_[square] != slot) return;
    if (occupants_[square] == 0) {
        showOnSquare(square, noMan);
    } else {
        refreshSquare(square);
    }
}

__attribute__((always_inline)) inline void Board::enterSquare(int square, int slot) {
    ++occupants_[square];
    if (board_[square] == noMan || board_[square] > slot) showOnSquare(square, slot);
}

void Board::moveMan(int slot, Square to) {
    ChessMan& man = slots_[static_cast<std::size_t>(slot)];
    const Square from = man.square;
    man.square = to;
    if (from.onBoard()) {
        leaveSquare(from.index(), slot);
    } else {
        --offBoardMen_;
    }
    if (to.onBoard()) {
        enterSquare(to.index(), slot);
    } else {
        ++offBoardMen_;
    }
}

void Board::promoteMan(int slot, ManKind kind) {
    leaveKindSet(slot);
    ChessMan& man = slots_[static_cast<std::size_t>(slot)];
    man.kind = kind;
    joinKindSet(slot);
    if (man.square.onBoard() && board_[man.square.index()] == slot) {
        showOnSquare(man.square.index(), slot);
    }
}

void Board::removeMan(int slot) {
    living_ &= ~slotBit(slot);
    leaveKindSet(slot);
    const ChessMan& man = manIn(slot);
    if (man.square.onBoard()) {
        leaveSquare(man.square.index(), slot);
    } else {
        --offBoardMen_;
    }
}

}  // namespace gambix
