// Square: a place on the board, by file (0 = a .. 7 = h) and rank (0 =
// rank 1 .. 7 = rank 8).
//
// Move text can name places beyond the board ("Kz9"), and a man sent
// there keeps that place: a Square holds any file and rank, and onBoard
// tells whether it is one of the 64. Only squares on the board have an
// index: their place in the order FEN writes them, a8 first, h1 last,
// which is also the order of the letters a board shows (BoardLetters).
#pragma once

#include <cstdint>

namespace gambix {

class Square {
  public:
    static constexpr std::int32_t files = 8;
    static constexpr std::int32_t ranks = 8;
    static constexpr std::int32_t count = files * ranks;

    constexpr Square() = default;
    constexpr Square(std::int32_t file, std::int32_t rank) : file_(file), rank_(rank) {}

    // The place a file letter and a rank digit name. The bytes are taken as
    // signed chars, as move text has always been read here, so bytes above
    // 127 name places far off the board; nothing is range-checked.
    static constexpr std::int32_t fileOfLetter(char c) { return static_cast<signed char>(c) - 'a'; }
    static constexpr std::int32_t rankOfDigit(char c) { return static_cast<signed char>(c) - '1'; }
    static constexpr Square named(char fileLetter, char rankDigit) {
        return Square(fileOfLetter(fileLetter), rankOfDigit(rankDigit));
    }

    constexpr std::int32_t file() const { return file_; }
    constexpr std::int32_t rank() const { return rank_; }

    constexpr bool onBoard() const {
        return static_cast<std::uint32_t>(file_) < static_cast<std::uint32_t>(files) &&
               static_cast<std::uint32_t>(rank_) < static_cast<std::uint32_t>(ranks);
    }
    // For a square on the board: 0 for a8 .. 7 for h8, 8 for a7 .. 63 for h1.
    constexpr int index() const { return (ranks - 1 - rank_) * files + file_; }

    // The square so many files and ranks away (either may be negative).
    constexpr Square shifted(std::int32_t fileStep, std::int32_t rankStep) const {
        return Square(file_ + fileStep, rank_ + rankStep);
    }

    friend constexpr bool operator==(Square a, Square b) = default;

  private:
    std::int32_t file_ = 0;
    std::int32_t rank_ = 0;
};

}  // namespace gambix
