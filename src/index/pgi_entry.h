// PGIEntry: one game of a PGI index, and the record it is stored as.
//
// A PGI file is the binary, little-endian index of one PGN database: a
// 76-byte header followed by one record per game, record i at byte
// 76 + recordSize * i, nothing after the last record. A database of at most
// 2147483647 bytes gets version 1, with 32-bit offsets and 142-byte
// records; a larger one version 2, with 64-bit offsets and 150-byte
// records. The text fields are the same in both, 8 bytes further on in
// version 2.
//
//   header  0  u16 version (1 or 2)     record v1   v2
//           2  u16 recordSize (142, 150)        0    0  gameStart (i32, i64)
//           4  i32 entryCount                   4    8  gameEnd   (i32, i64)
//           8  i32 headerSize (76)              8   16  White  (32 bytes)
//          12  64 zero bytes                   40   48  Black  (32)
//                                              72   80  Site   (20)
//                                              92  100  Event  (16)
//                                             108  116  Date   (12)
//                                             120  128  Round  (4)
//                                             124  132  ECO    (10)
//                                             134  142  Result (8)
//
// Each text field holds the tag value's bytes as they stood between the
// quotes, cut to the field's width minus one, then zeros up to the width.
// Because the zero padding is complete, comparing two fields over their
// whole width gives the order of their texts (unsigned bytes, a text that
// ends first is the smaller).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace gambix {

struct Game;

inline constexpr std::size_t pgiHeaderSize = 76;

// The layout of an index's records, as its header names it.
struct PGIFormat {
    std::uint16_t version;
    std::uint16_t recordSize;

    // The width of each of the two offsets that open a record; the text
    // fields follow them.
    std::size_t offsetWidth() const { return version == 1 ? 4 : 8; }
    bool operator==(const PGIFormat&) const = default;
};
inline constexpr PGIFormat pgiFormat1{1, 142};
inline constexpr PGIFormat pgiFormat2{2, 150};
inline constexpr std::size_t pgiLargestRecordSize = 150;
// The largest database whose offsets version 1 can hold.
inline constexpr std::int64_t pgiFormat1LargestDatabase = 2147483647;
// The most records an index can announce (its count is 32 bits).
inline constexpr std::int64_t pgiMostEntries = 2147483647;

// The format of the index of a database of this many bytes.
PGIFormat pgiFormatFor(std::int64_t databaseSize);
// The format a header names; nothing for any other version, or a record
// size that is not its version's.
std::optional<PGIFormat> pgiFormatOf(std::uint16_t version, std::uint16_t recordSize);

// A fixed-width, zero-padded text field of an index entry.
template <std::size_t Width>
struct PGIText {
    std::array<char, Width> bytes{};

    // Clears the field, then keeps at most Width - 1 bytes of the value, up
    // to its first NUL.
    void set(std::string_view value) {
        bytes.fill('\0');
        std::size_t n = 0;
        while (n < value.size() && n < Width - 1 && value[n] != '\0') ++n;
        std::memcpy(bytes.data(), value.data(), n);
    }
    std::string_view view() const {
        return std::string_view(bytes.data(), std::strlen(bytes.data()));
    }
    const char* c_str() const { return bytes.data(); }
    int compare(const PGIText& other) const {
        return std::memcmp(bytes.data(), other.bytes.data(), Width);
    }
    bool operator==(const PGIText& other) const { return compare(other) == 0; }
};

// The in-memory form of one record: a plain value.
struct PGIEntry {
    std::int64_t gameStart = 0;
    std::int64_t gameEnd = 0;
    PGIText<32> white;
    PGIText<32> black;
    PGIText<20> site;
    PGIText<16> event;
    PGIText<12> date;
    PGIText<4> round;
    PGIText<8> result;
    PGIText<10> eco;

    // Clears and sets the eight text fields (offsets untouched).
    void setTags(std::string_view whiteTag, std::string_view blackTag, std::string_view ecoTag,
                 std::string_view siteTag, std::string_view eventTag, std::string_view dateTag,
                 std::string_view roundTag, std::string_view resultTag);

    // Takes the offsets and the eight tag values of the game a reader holds.
    void fillFromGame(const Game& game);

    // Whether the record's byte range can be a game of a PGN file of this
    // size: it starts inside the file and ends neither before its start
    // nor beyond the end. A record that fails this is damaged and is never
    // read; an empty range inside the file is not damaged.
    bool rangeLiesWithin(std::int64_t fileSize) const {
        return gameStart >= 0 && gameEnd >= gameStart && gameEnd <= fileSize;
    }

    // The record of this entry in a format, in the first format.recordSize
    // bytes of `record` (which holds at least that many). Version 1 keeps
    // the low 32 bits of each offset: it is written only for databases whose
    // offsets fit them.
    void encode(std::span<std::uint8_t> record, PGIFormat format) const;
    // Replaces this entry by a record's contents, read from the first
    // format.recordSize bytes of `record`; a text field without a terminator
    // keeps its first width - 1 bytes. An offset beyond 2^61 either way
    // (no file is that large) is taken as 2^61 with its sign, so that the
    // sum or difference of two offsets never overflows: such a range is
    // damaged all the same.
    void decode(std::span<const std::uint8_t> record, PGIFormat format);
};

// The sort order of an index: ECO, then Date, White, Black. False when all
// four are equal.
bool precedes(const PGIEntry& a, const PGIEntry& b);

// -1, 0 or 1 as a's ECO, Date, White and Black compare with b's.
int compareSortKey(const PGIEntry& a, const PGIEntry& b);

// True when ECO, White, Black, Date, Site, Event and Round are all equal.
bool sameHeader(const PGIEntry& a, const PGIEntry& b);

// Little-endian field access for the binary index format.
inline void putU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putI32(std::uint8_t* p, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(v >> (8 * k));
}
inline void putI64(std::uint8_t* p, std::int64_t value) {
    const auto v = static_cast<std::uint64_t>(value);
    for (int k = 0; k < 8; ++k) p[k] = static_cast<std::uint8_t>(v >> (8 * k));
}
inline std::uint16_t getU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int32_t getI32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(p[k]) << (8 * k);
    return static_cast<std::int32_t>(v);
}
inline std::int64_t getI64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int k = 0; k < 8; ++k) v |= static_cast<std::uint64_t>(p[k]) << (8 * k);
    return static_cast<std::int64_t>(v);
}

}  // namespace gambix
