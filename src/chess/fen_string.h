// FENString: one recorded position, as the placement field of FEN.
//
// Rows are written from rank 8 to rank 1, files a to h: a man gives its
// letter (upper case White, lower case Black), a run of empty squares its
// length as one digit, and every rank, the last included, is followed by
// "/". The initial position reads
//   rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/
// The text says nothing of the side to move, castling rights or en passant,
// so positions that differ only there are equal. Two positions are the same
// when their texts are equal byte for byte.
#pragma once

#include <array>
#include <cstring>
#include <string_view>

namespace gambix {

// A plain record: the text (at most 72 characters) followed by zeros.
struct FENString {
    std::array<char, 128> text{};
};

// The placement text a FENString holds.
inline std::string_view placementText(const FENString& fen) {
    const void* end = std::memchr(fen.text.data(), 0, fen.text.size());
    const std::size_t length =
        end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - fen.text.data())
                       : fen.text.size();
    return std::string_view(fen.text.data(), length);
}

}  // namespace gambix
