// PGIEntry: one game of a PGI index, and the record it is stored as.
//
// A PGI file is the binary, little-endian index of one PGN database: a
// 76-byte header followed by one 142-byte record per game, record i at byte
// 76 + 142 * i, nothing after the last record.
//
//   header  0  u16 version (1)        record   0  i32 gameStart
//           2  u16 recordSize (142)            4  i32 gameEnd
//           4  i32 entryCount                  8  White  (32 bytes)
//           8  i32 headerSize (76)            40  Black  (32)
//          12  64 zero bytes                  72  Site   (20)
//                                             92  Event  (16)
//                                            108  Date   (12)
//                                            120  Round  (4)
//                                            124  ECO    (10)
//                                            134  Result (8)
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
#include <span>
#include <string_view>

namespace gambix {

struct Game;

inline constexpr std::size_t pgiHeaderSize = 76;
inline constexpr std::size_t pgiRecordSize = 142;
inline constexpr std::uint16_t pgiVersion = 1;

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
    std::int32_t gameStart = 0;
    std::int32_t gameEnd = 0;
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
    // The offsets must fit 32 bits (the index refuses larger files).
    void fillFromGame(const Game& game);

    // Whether the record's byte range can be a game of a PGN file of this
    // size: it starts inside the file and ends neither before its start
    // nor beyond the end. A record that fails this is damaged and is never
    // read; an empty range inside the file is not damaged.
    bool rangeLiesWithin(std::int64_t fileSize) const {
        return gameStart >= 0 && gameEnd >= gameStart && gameEnd <= fileSize;
    }

    // The 142-byte record of this entry.
    void encode(std::span<std::uint8_t, pgiRecordSize> record) const;
    // Replaces this entry by a record's contents; a text field without a
    // terminator keeps its first width - 1 bytes.
    void decode(std::span<const std::uint8_t, pgiRecordSize> record);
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
inline std::uint16_t getU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int32_t getI32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(p[k]) << (8 * k);
    return static_cast<std::int32_t>(v);
}

}  // namespace gambix
