/*
 * Pins down the index entry in memory, its two record layouts on disk and the comparisons that
 * order entries. Entries get their texts from setTags, often through entryWith, pass through
 * encode into a byte array and come back through decode, under pgiFormat1 or pgiFormat2. The two
 * formats differ only in the width of the two leading offsets, and the same 134 bytes of text
 * follow in both. Expected bytes are written out by hand, so a mistake made alike in encode and
 * decode still shows. The tests share no state.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <optional>
#include <string>

#include "index/index.h"

namespace gambix {
namespace {

// Takes the sort key first, in the order precedes compares it, and reorders it for setTags. All
// the parameters are strings, so a swapped pair would still compile.
PGIEntry entryWith(std::string eco, std::string date, std::string white, std::string black,
                   std::string site = "", std::string event = "", std::string round = "",
                   std::string result = "") {
    PGIEntry e;
    e.setTags(white, black, eco, site, event, date, round, result);
    return e;
}

TEST(PGIEntry, TextFieldsKeepWidthMinusOneBytes) {
    struct Case {
        const char* name;
        std::string value;
        std::size_t kept;
        // Captureless lambdas convert to this pointer, so each row names the one field it reads.
        std::string_view (*field)(const PGIEntry&);
    };
    // Longer than the widest field, which has 32 bytes, so this one value is cut wherever it is
    // put.
    const std::string forty(40, 'W');
    const Case cases[] = {
        {"white 40 -> 31", forty, 31, [](const PGIEntry& e) { return e.white.view(); }},
        {"black 40 -> 31", forty, 31, [](const PGIEntry& e) { return e.black.view(); }},
        {"site 40 -> 19", forty, 19, [](const PGIEntry& e) { return e.site.view(); }},
        {"event 40 -> 15", forty, 15, [](const PGIEntry& e) { return e.event.view(); }},
        {"date 40 -> 11", forty, 11, [](const PGIEntry& e) { return e.date.view(); }},
        {"round 4 -> 3", "1234", 3, [](const PGIEntry& e) { return e.round.view(); }},
        {"eco 12 -> 9", "ABCDEFGHIJKL", 9, [](const PGIEntry& e) { return e.eco.view(); }},
        {"result 40 -> 7", forty, 7, [](const PGIEntry& e) { return e.result.view(); }},
        {"short value kept whole", "B20", 3, [](const PGIEntry& e) { return e.eco.view(); }},
    };
    for (const Case& c : cases) {
        PGIEntry e;
        // Every tag gets the row's value, and only the row's field is compared: "1234" as Round
        // must come back as "123", its fourth byte being kept for the zero.
        e.setTags(c.value, c.value, c.value, c.value, c.value, c.value, c.value, c.value);
        EXPECT_EQ(c.field(e), std::string_view(c.value).substr(0, c.kept)) << c.name;
    }
}

TEST(PGIEntry, SetTagsClearsWholeFieldsAndLeavesOffsets) {
    PGIEntry e;
    e.gameStart = 7;
    e.gameEnd = 9;
    e.setTags("Longer name", "", "", "", "", "", "", "");
    e.setTags("Ab", "", "", "", "", "", "", "");
    EXPECT_EQ(e.white.view(), "Ab");
    // view() stops at the first zero and would hide leftovers of "Longer name", so the raw bytes
    // after "Ab" are checked up to the field's width of 32.
    for (std::size_t k = 2; k < 32; ++k) EXPECT_EQ(e.white.bytes[k], '\0') << k;
    EXPECT_EQ(e.gameStart, 7);
    EXPECT_EQ(e.gameEnd, 9);
}

// The text fields of both versions: the same widths and order, after the
// two offsets (8 bytes of them in version 1, 16 in version 2).
template <std::size_t N>
void putTexts(std::array<std::uint8_t, N>& expected, std::size_t textsAt) {
    // Positions count from the first text byte. No zero is written after a text: the padding comes
    // from the caller's zeroed array.
    auto put = [&](std::size_t at, std::string_view text) {
        for (std::size_t k = 0; k < text.size(); ++k)
            expected[textsAt + at + k] = static_cast<std::uint8_t>(text[k]);
    };
    // Each position is the sum of the widths before it: 32, 32, 20, 16, 12, 4, 10 and 8, together
    // 134. With 8 bytes of offsets that makes a record of 142, with 16 one of 150.
    put(0, "White");
    put(32, "Black");
    put(64, "Site");
    put(84, "Event");
    put(100, "1999.12.31");
    put(112, "R1");
    put(116, "B20");
    put(126, "1-0");
}

TEST(PGIEntry, RecordBytesAreTheDocumentedLayout) {
    PGIEntry e = entryWith("B20", "1999.12.31", "White", "Black", "Site", "Event", "R1", "1-0");
    e.gameStart = 0x01020304;
    e.gameEnd = -2;
    std::array<std::uint8_t, 142> record{};
    // Filled with a byte that is not zero, so that padding encode failed to clear would differ
    // from the expected zeros.
    record.fill(0xAA);
    e.encode(record, pgiFormat1);
    std::array<std::uint8_t, 142> expected{};
    // Offsets are stored low byte first: 0x01020304 becomes 04 03 02 01, and -2 in two's
    // complement becomes FE FF FF FF.
    expected[0] = 0x04, expected[1] = 0x03, expected[2] = 0x02, expected[3] = 0x01;
    expected[4] = 0xFE, expected[5] = 0xFF, expected[6] = 0xFF, expected[7] = 0xFF;
    putTexts(expected, 8);
    EXPECT_EQ(record, expected);

    PGIEntry back;
    back.decode(record, pgiFormat1);
    EXPECT_EQ(back.gameStart, e.gameStart);
    EXPECT_EQ(back.gameEnd, e.gameEnd);
    EXPECT_TRUE(sameHeader(back, e));
    // sameHeader leaves the result out, so it needs its own check.
    EXPECT_EQ(back.result.view(), "1-0");
}

TEST(PGIEntry, Version2RecordHoldsSixtyFourBitOffsets) {
    PGIEntry e = entryWith("B20", "1999.12.31", "White", "Black", "Site", "Event", "R1", "1-0");
    e.gameStart = 0x0102030405060708;  // past 4 GiB: the high half must survive
    e.gameEnd = -2;
    // One byte more than the record: encode writes its 150 bytes, no more.
    std::array<std::uint8_t, 151> record{};
    record.fill(0xAA);
    e.encode(record, pgiFormat2);
    std::array<std::uint8_t, 151> expected{};
    // Low byte first again: byte 0 is 8 and byte 7 is 1.
    for (std::size_t k = 0; k < 8; ++k) expected[k] = static_cast<std::uint8_t>(8 - k);
    for (std::size_t k = 9; k < 16; ++k) expected[k] = 0xFF;
    expected[8] = 0xFE;
    putTexts(expected, 16);
    // The byte just past the record must still hold the fill.
    expected[150] = 0xAA;
    EXPECT_EQ(record, expected);

    PGIEntry back;
    back.decode(record, pgiFormat2);
    EXPECT_EQ(back.gameStart, e.gameStart);
    EXPECT_EQ(back.gameEnd, e.gameEnd);
    EXPECT_TRUE(sameHeader(back, e));
    EXPECT_EQ(back.result.view(), "1-0");
}

TEST(PGIEntry, DecodedOffsetsStayWhereTheirDifferenceCannotOverflow) {
    // Offsets no file has: the range is still outside every file, and
    // end - start is still a number.
    struct Case {
        const char* name;
        std::int64_t start, end;
        std::int64_t decodedStart, decodedEnd;
    };
    // Two offsets within 2^61 of zero differ by at most 2^62, which fits 64 signed bits; INT64_MAX
    // - INT64_MIN would not.
    constexpr std::int64_t bound = std::int64_t{1} << 61;
    const Case cases[] = {
        {"largest and smallest", INT64_MIN, INT64_MAX, -bound, bound},
        {"just past the bound", bound + 1, -bound - 1, bound, -bound},
        {"at the bound", bound, -bound, bound, -bound},
        {"past 4 GiB, kept", 5'000'000'000, 5'000'000'100, 5'000'000'000, 5'000'000'100},
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 150> record{};
        putI64(record.data(), c.start);
        putI64(record.data() + 8, c.end);
        PGIEntry e;
        e.decode(record, pgiFormat2);
        EXPECT_EQ(e.gameStart, c.decodedStart) << c.name;
        EXPECT_EQ(e.gameEnd, c.decodedEnd) << c.name;
        // The expected verdict comes from the offsets before clamping, so clamping must not turn a
        // bad range into a good one. Only the 5'000'000'000 row is within the limit.
        EXPECT_EQ(e.rangeLiesWithin(INT64_MAX / 2),
                  c.start >= 0 && c.end >= c.start && c.end <= INT64_MAX / 2)
            << c.name;
    }
}

TEST(PGIFormat, VersionFollowsTheDatabaseSize) {
    EXPECT_EQ(pgiFormatFor(0), pgiFormat1);
    // 2147483647 is the largest signed 32-bit offset; one byte more moves the database to version
    // 2.
    EXPECT_EQ(pgiFormatFor(2147483647), pgiFormat1);
    EXPECT_EQ(pgiFormatFor(2147483648), pgiFormat2);
    EXPECT_EQ(pgiFormatFor(std::int64_t{5} << 30), pgiFormat2);
    EXPECT_EQ(pgiFormat1.recordSize, 142);
    EXPECT_EQ(pgiFormat2.recordSize, 150);
}

TEST(PGIFormat, OnlyTheTwoKnownHeadersAreFormats) {
    struct Case {
        std::uint16_t version, recordSize;
        bool known;
    };
    const Case cases[] = {{1, 142, true},  {2, 150, true},  {1, 150, false}, {2, 142, false},
                          {3, 150, false}, {0, 142, false}, {0, 0, false},   {65535, 142, false}};
    for (const Case& c : cases) {
        // Version and record size must match as a pair: 150 is a known size, yet 1/150 is refused.
        const std::optional<PGIFormat> format = pgiFormatOf(c.version, c.recordSize);
        EXPECT_EQ(format.has_value(), c.known) << c.version << "/" << c.recordSize;
        if (format) {
            EXPECT_EQ(format->version, c.version);
            EXPECT_EQ(format->recordSize, c.recordSize);
        }
    }
}

TEST(PGIEntry, DecodingAnUnterminatedFieldKeepsWidthMinusOne) {
    for (const PGIFormat format : {pgiFormat1, pgiFormat2}) {
        // The texts begin after both offsets, at byte 8 or 16.
        const std::size_t texts = 2 * format.offsetWidth();
        std::array<std::uint8_t, 150> record{};
        for (std::size_t k = texts; k < texts + 32; ++k) record[k] = 'x';  // white, no zero
        // ECO's 10 bytes and the result's 8 run to the record's end without a zero. Read on
        // unchecked, ECO would give 18 letters instead of 9.
        for (std::size_t k = texts + 116; k < format.recordSize; ++k)
            record[k] = 'e';  // eco and result
        PGIEntry e;
        e.decode(record, format);
        EXPECT_EQ(e.white.view(), std::string(31, 'x')) << format.version;
        EXPECT_EQ(e.eco.view(), std::string(9, 'e')) << format.version;
        EXPECT_EQ(e.result.view(), std::string(7, 'e')) << format.version;
        // Black lies right after the full white field and must stay empty.
        EXPECT_EQ(e.black.view(), "") << format.version;
    }
}

TEST(PGIEntry, PrecedesComparesEcoDateWhiteBlackAsBytes) {
    struct Case {
        const char* name;
        PGIEntry a, b;
        // Both false means a tie in the sort key.
        bool aFirst, bFirst;
    };
    // Several rows set a later field against the deciding one: A00 with 2000 still precedes A01
    // with 1000. For unsigned bytes, \xe9 is 233 and follows 'z' at 122; as a signed char it would
    // be negative and come first. The last row's names differ only in byte 32, which is cut off.
    const Case cases[] = {
        {"no ECO sorts first", entryWith("", "", "", ""), entryWith("A00", "", "", ""), true,
         false},
        {"ECO decides before date", entryWith("A00", "2000", "", ""),
         entryWith("A01", "1000", "", ""), true, false},
        {"date before white", entryWith("A00", "1000", "Z", ""), entryWith("A00", "2000", "A", ""),
         true, false},
        {"white before black", entryWith("A00", "1", "A", "Z"), entryWith("A00", "1", "B", "A"),
         true, false},
        {"upper before lower case", entryWith("A00", "", "Zed", ""),
         entryWith("A00", "", "abe", ""), true, false},
        {"shorter text first", entryWith("B2", "", "", ""), entryWith("B20", "", "", ""), true,
         false},
        {"bytes unsigned", entryWith("A00", "", "z", ""), entryWith("A00", "", "\xe9", ""), true,
         false},
        {"equal keys, other fields differ", entryWith("A00", "1", "W", "B", "s1", "e1", "1"),
         entryWith("A00", "1", "W", "B", "s2", "e2", "2"), false, false},
        {"equal in the cut part", entryWith("A00", "", std::string(31, 'n') + "1", ""),
         entryWith("A00", "", std::string(31, 'n') + "2", ""), false, false},
    };
    for (const Case& c : cases) {
        // Asked both ways round, so a comparison that calls equal keys ordered is caught too.
        EXPECT_EQ(precedes(c.a, c.b), c.aFirst) << c.name;
        EXPECT_EQ(precedes(c.b, c.a), c.bFirst) << c.name;
    }
}

TEST(PGIEntry, SameHeaderIgnoresResultAndOffsetsOnly) {
    const PGIEntry base = entryWith("A00", "1", "W", "B", "S", "E", "R", "1-0");
    PGIEntry other = base;
    // The same header as base in setTags' own argument order, with only the result changed.
    other.setTags("W", "B", "A00", "S", "E", "1", "R", "0-1");
    other.gameStart = 99;
    other.gameEnd = 120;
    EXPECT_TRUE(sameHeader(base, other));
    // Each row changes one header field. The result is left empty here, which sameHeader does not
    // look at, so the changed field alone must make the difference.
    const PGIEntry differing[] = {
        entryWith("A00", "1", "W", "B", "S2", "E", "R"),
        entryWith("A00", "1", "W", "B", "S", "E2", "R"),
        entryWith("A00", "1", "W", "B", "S", "E", "R2"),
        entryWith("A01", "1", "W", "B", "S", "E", "R"),
        entryWith("A00", "1", "W2", "B", "S", "E", "R"),
    };
    for (const PGIEntry& d : differing)
        EXPECT_FALSE(sameHeader(base, d)) << d.site.view() << d.event.view();
    // Differing only in Site, Event or Round: neither precedes the other.
    EXPECT_FALSE(precedes(base, differing[0]));
    EXPECT_FALSE(precedes(differing[0], base));
    // Cut texts decide: names equal in their first 31 bytes are equal.
    EXPECT_TRUE(sameHeader(entryWith("", "", std::string(40, 'a'), ""),
                           entryWith("", "", std::string(35, 'a') + "bbbbb", "")));
}

}  // namespace
}  // namespace gambix
