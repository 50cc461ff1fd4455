// The squares a man attacks, as 64-bit sets (bit 0 = a1, bit 1 = b1 .. bit
// 63 = h8), for LegalPosition. The tables are built at compile time; a
// slider's attacks are found ray by ray: the nearest blocker on a ray is
// its lowest set bit on the rays that run towards h8, its highest on the
// others, and the ray beyond the blocker is cut off.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace gambix::legal {

using SquareSet = std::uint64_t;

constexpr SquareSet bit(int square) { return SquareSet{1} << square; }
constexpr int fileOf(int square) { return square & 7; }
constexpr int rankOf(int square) { return square >> 3; }
constexpr int squareAt(int file, int rank) { return rank * 8 + file; }
constexpr int lowest(SquareSet set) { return std::countr_zero(set); }
constexpr int highest(SquareSet set) { return 63 - std::countl_zero(set); }

enum Kind : std::uint8_t { pawn, knight, bishop, rook, queen, king };
constexpr int white = 0, black = 1;

// Ray directions: the first four run towards h8 (the square number grows).
enum Direction { north, east, northEast, northWest, south, west, southEast, southWest };
constexpr int directionCount = 8;

// Rook lines run north, east, south and west; the others are diagonals.
constexpr bool isStraight(int direction) { return (direction & 2) == 0; }

struct AttackTables {
    std::array<SquareSet, 64> knight{}, king{};
    std::array<std::array<SquareSet, 64>, 2> pawn{};  // by colour: the squares it takes on
    std::array<std::array<SquareSet, 64>, directionCount> ray{};
    // direction[a][b]: the ray from a that b lies on, -1 when none does.
    std::array<std::array<std::int8_t, 64>, 64> direction{};
    // The squares a rook or a bishop reaches on an empty board.
    std::array<SquareSet, 64> rookLines{}, bishopLines{};
};

constexpr AttackTables makeAttackTables() {
    AttackTables t;
    constexpr int fileStep[directionCount] = {0, 1, 1, -1, 0, -1, 1, -1};
    constexpr int rankStep[directionCount] = {1, 0, 1, 1, -1, 0, -1, -1};
    constexpr int knightSteps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                       {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    auto at = [](int file, int rank) -> SquareSet {
        return file >= 0 && file < 8 && rank >= 0 && rank < 8 ? bit(squareAt(file, rank)) : 0;
    };
    for (int sq = 0; sq < 64; ++sq) {
        const int f = fileOf(sq), r = rankOf(sq);
        for (const auto& step : knightSteps) t.knight[sq] |= at(f + step[0], r + step[1]);
        for (int d = 0; d < directionCount; ++d) {
            t.king[sq] |= at(f + fileStep[d], r + rankStep[d]);
            for (int i = 1; i < 8; ++i)
                t.ray[d][sq] |= at(f + i * fileStep[d], r + i * rankStep[d]);
        }
        for (int d = 0; d < directionCount; ++d)
            (isStraight(d) ? t.rookLines : t.bishopLines)[sq] |= t.ray[d][sq];
        for (int other = 0; other < 64; ++other) t.direction[sq][other] = -1;
        for (int d = 0; d < directionCount; ++d) {
            for (SquareSet on = t.ray[d][sq]; on != 0; on &= on - 1)
                t.direction[sq][lowest(on)] = static_cast<std::int8_t>(d);
        }
        t.pawn[white][sq] = at(f - 1, r + 1) | at(f + 1, r + 1);
        t.pawn[black][sq] = at(f - 1, r - 1) | at(f + 1, r - 1);
    }
    return t;
}

inline constexpr AttackTables attackTables = makeAttackTables();

constexpr SquareSet rayAttacks(int direction, int square, SquareSet occupied) {
    const SquareSet ray = attackTables.ray[direction][square];
    const SquareSet blockers = ray & occupied;
    if (blockers == 0) return ray;
    const int nearest = direction < south ? lowest(blockers) : highest(blockers);
    return ray ^ attackTables.ray[direction][nearest];
}

// The squares strictly between a and b, which lie on a's ray direction.
constexpr SquareSet between(int direction, int a, int b) {
    return attackTables.ray[direction][a] & ~attackTables.ray[direction][b] & ~bit(b);
}

constexpr SquareSet rookAttacks(int square, SquareSet occupied) {
    return rayAttacks(north, square, occupied) | rayAttacks(south, square, occupied) |
           rayAttacks(east, square, occupied) | rayAttacks(west, square, occupied);
}

constexpr SquareSet bishopAttacks(int square, SquareSet occupied) {
    return rayAttacks(northEast, square, occupied) | rayAttacks(northWest, square, occupied) |
           rayAttacks(southEast, square, occupied) | rayAttacks(southWest, square, occupied);
}

// The squares a knight, bishop, rook, queen or king on square attacks.
constexpr SquareSet pieceAttacks(Kind kind, int square, SquareSet occupied) {
    switch (kind) {
        case knight:
            return attackTables.knight[square];
        case bishop:
            return bishopAttacks(square, occupied);
        case rook:
            return rookAttacks(square, occupied);
        case queen:
            return bishopAttacks(square, occupied) | rookAttacks(square, occupied);
        case king:
            return attackTables.king[square];
        case pawn:
            break;
    }
    return 0;
}

}  // namespace gambix::legal
