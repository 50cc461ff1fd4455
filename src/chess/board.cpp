// The board of PGNGameParser: the men in their slots, and what is kept
// beside them for lookups.
//
// slots_[0 .. slotCount_) hold the men ever put on the list since it was
// last emptied, in list order; living_ says which are still on it. board_
// gives, per square, the slot of the first living man (in list order)
// standing there, noMan when none; occupants_ counts the men there, so that
// the rare square shared by two men is noticed. Men whose coordinates lie
// off the board (a token can send a man there) stand on no square; findMan
// looks for them by a scan, as the list itself would be searched.
#include <algorithm>

#include "chess/game_parser.h"

namespace gambix {

namespace {

constexpr bool usualCodes(ManKind kind, ManColour colour) {
    return static_cast<std::uint32_t>(kind) < 8 && static_cast<std::uint32_t>(colour) < 2;
}

constexpr std::size_t kindSetIndex(ManKind kind, ManColour colour) {
    return static_cast<std::size_t>(colour) * 8 + static_cast<std::size_t>(kind);
}

// FEN letters by colour and kind code, for the codes a man can have.
constexpr std::array<char, 16> letterTable = [] {
    std::array<char, 16> table{};
    for (int kind = 1; kind <= 6; ++kind) {
        table[static_cast<std::size_t>(kind)] =
            fenLetter(static_cast<ManKind>(kind), ManColour::white);
        table[static_cast<std::size_t>(8 + kind)] =
            fenLetter(static_cast<ManKind>(kind), ManColour::black);
    }
    return table;
}();

char letterOf(const ChessMan& man) {
    if (usualCodes(man.kind, man.colour)) return letterTable[kindSetIndex(man.kind, man.colour)];
    return fenLetter(man.kind, man.colour);
}

struct InitialPosition {
    std::array<ChessMan, 32> men{};
    std::array<std::int8_t, 64> board{};
    std::array<char, 64> letters{};
    std::array<std::uint64_t, 16> kindSets{};
};

// The 32 men in set-up order; the tie-breaks of the source searches rest on
// this order.
constexpr InitialPosition makeInitialPosition() {
    InitialPosition p;
    constexpr auto black = ManColour::black;
    constexpr auto white = ManColour::white;
    const ManKind backRank[] = {ManKind::rook, ManKind::knight, ManKind::bishop};
    int n = 0;
    for (int k = 0; k < 3; ++k) {
        p.men[n++] = {0, k, backRank[k], black};
        p.men[n++] = {0, 7 - k, backRank[k], black};
        p.men[n++] = {7, k, backRank[k], white};
        p.men[n++] = {7, 7 - k, backRank[k], white};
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
        const ChessMan& man = p.men[i];
        const int square = man.row * 8 + man.column;
        p.board[square] = static_cast<std::int8_t>(i);
        p.letters[square] = fenLetter(man.kind, man.colour);
        p.kindSets[kindSetIndex(man.kind, man.colour)] |= std::uint64_t{1} << i;
    }
    return p;
}

constexpr InitialPosition initialPosition = makeInitialPosition();

}  // namespace

PGNGameParser::PGNGameParser() { clearBoard(); }

PGNGameParser::~PGNGameParser() = default;

void PGNGameParser::clearBoard() {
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

void PGNGameParser::setUpInitialPosition() {
    std::copy(initialPosition.men.begin(), initialPosition.men.end(), slots_.begin());
    slotCount_ = 32;
    living_ = 0xFFFFFFFFULL;
    kindSets_ = initialPosition.kindSets;
    unusualMen_ = 0;
    board_ = initialPosition.board;
    for (int square = 0; square < 64; ++square) {
        occupants_[square] = board_[square] == noMan ? 0 : 1;
    }
    letters_ = initialPosition.letters;
    offBoardMen_ = 0;
    positions_.clear();
}

void PGNGameParser::addMan(std::int32_t row, std::int32_t column, ManColour colour, ManKind kind) {
    if (slotCount_ == maxMen) return;
    const int slot = slotCount_++;
    slots_[static_cast<std::size_t>(slot)] = ChessMan{row, column, kind, colour};
    living_ |= slotBit(slot);
    joinKindSet(slot);
    if (onBoard(row, column)) {
        enterSquare(squareOf(row, column), slot);
    } else {
        ++offBoardMen_;
    }
}

std::vector<ChessMan> PGNGameParser::men() const {
    std::vector<ChessMan> list;
    for (SlotSet set = living_; set != 0; set &= set - 1) list.push_back(manIn(firstSlot(set)));
    return list;
}

PGNGameParser::SlotSet PGNGameParser::menOf(ManKind kind, ManColour colour) const {
    if (usualCodes(kind, colour)) return kindSets_[kindSetIndex(kind, colour)];
    SlotSet found = 0;
    for (SlotSet set = unusualMen_; set != 0; set &= set - 1) {
        const int slot = firstSlot(set);
        if (manIn(slot).kind == kind && manIn(slot).colour == colour) found |= slotBit(slot);
    }
    return found;
}

void PGNGameParser::joinKindSet(int slot) {
    const ChessMan& man = manIn(slot);
    if (usualCodes(man.kind, man.colour)) {
        kindSets_[kindSetIndex(man.kind, man.colour)] |= slotBit(slot);
    } else {
        unusualMen_ |= slotBit(slot);
    }
}

void PGNGameParser::leaveKindSet(int slot) {
    const ChessMan& man = manIn(slot);
    if (usualCodes(man.kind, man.colour)) {
        kindSets_[kindSetIndex(man.kind, man.colour)] &= ~slotBit(slot);
    } else {
        unusualMen_ &= ~slotBit(slot);
    }
}

int PGNGameParser::findOffBoard(std::int32_t row, std::int32_t column) const {
    for (SlotSet set = living_; set != 0; set &= set - 1) {
        const int slot = firstSlot(set);
        if (manIn(slot).row == row && manIn(slot).column == column) return slot;
    }
    return noMan;
}

const ChessMan* PGNGameParser::findMan(std::int32_t row, std::int32_t column) const {
    const int slot = findManIndex(row, column);
    return slot == noMan ? nullptr : &manIn(slot);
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

// Makes a man (or none) the one a square shows, and keeps its letter.
__attribute__((always_inline)) inline void PGNGameParser::showOnSquare(int square, int slot) {
    board_[square] = static_cast<std::int8_t>(slot);
    const char letter = slot == noMan ? '\0' : letterOf(manIn(slot));
    if (letters_[square] != letter) {
        letters_[square] = letter;
        changedSquares_ |= std::uint64_t{1} << square;
    }
}

// Finds again the first man in list order on a square whose first man has
// left.
void PGNGameParser::refreshSquare(int square) {
    if (occupants_[square] != 0) {
        for (SlotSet set = living_; set != 0; set &= set - 1) {
            const int slot = firstSlot(set);
            if (onBoard(manIn(slot).row, manIn(slot).column) &&
                squareOf(manIn(slot).row, manIn(slot).column) == square) {
                showOnSquare(square, slot);
                return;
            }
        }
    }
    showOnSquare(square, noMan);
}

// A man (already gone from the square, or off the list) leaves it.
__attribute__((always_inline)) inline void PGNGameParser::leaveSquare(int square, int slot) {
    --occupants_[square];
    if (board_[square] != slot) return;
    if (occupants_[square] == 0) {
        showOnSquare(square, noMan);
    } else {
        refreshSquare(square);
    }
}

__attribute__((always_inline)) inline void PGNGameParser::enterSquare(int square, int slot) {
    ++occupants_[square];
    if (board_[square] == noMan || board_[square] > slot) showOnSquare(square, slot);
}

void PGNGameParser::moveMan(int slot, std::int32_t row, std::int32_t column) {
    ChessMan& man = slots_[static_cast<std::size_t>(slot)];
    const bool wasOn = onBoard(man.row, man.column);
    const int from = wasOn ? squareOf(man.row, man.column) : -1;
    man.row = row;
    man.column = column;
    if (wasOn) {
        leaveSquare(from, slot);
    } else {
        --offBoardMen_;
    }
    if (onBoard(row, column)) {
        enterSquare(squareOf(row, column), slot);
    } else {
        ++offBoardMen_;
    }
}

void PGNGameParser::promoteMan(int slot, ManKind kind) {
    leaveKindSet(slot);
    ChessMan& man = slots_[static_cast<std::size_t>(slot)];
    man.kind = kind;
    joinKindSet(slot);
    if (onBoard(man.row, man.column) && board_[squareOf(man.row, man.column)] == slot) {
        showOnSquare(squareOf(man.row, man.column), slot);
    }
}

void PGNGameParser::removeMan(int slot) {
    living_ &= ~slotBit(slot);
    leaveKindSet(slot);
    const ChessMan& man = manIn(slot);
    if (onBoard(man.row, man.column)) {
        leaveSquare(squareOf(man.row, man.column), slot);
    } else {
        --offBoardMen_;
    }
}

}  // namespace gambix
