/*
 * Converts index entries between memory and their stored bytes, and orders them. A game's offsets
 * and tags come in through fillFromGame, are cut to fixed widths by setTags and go out through
 * encode; decode runs the other way and ends in the same setTags, so both routes leave the fields
 * zero-padded alike. The comparisons rely on that padding, since they compare whole fields. The
 * format decides the offset width, so a record must be decoded with the format it was encoded in.
 */
#include "index/pgi_entry.h"

#include "pgn/pgn.h"

namespace gambix {

namespace {

// Where the text fields lie after the two offsets.
constexpr std::size_t whiteAt = 0, blackAt = 32, siteAt = 64, eventAt = 84, dateAt = 100,
                      roundAt = 112, ecoAt = 116, resultAt = 126;

// Copies the whole width, padding included, so nothing of the field's old bytes in the record
// survives.
template <std::size_t W>
void put(std::uint8_t* texts, std::size_t at, const PGIText<W>& field) {
    std::memcpy(texts + at, field.bytes.data(), W);
}

// A field of a record as text: up to its first zero, never beyond its width.
std::string_view fieldText(const std::uint8_t* texts, std::size_t at, std::size_t width) {
    const char* p = reinterpret_cast<const char*>(texts + at);
    std::size_t n = 0;
    while (n < width && p[n] != '\0') ++n;
    return std::string_view(p, n);
}

// Keeps sums and differences of two offsets within 64 bits.
constexpr std::int64_t offsetBound = std::int64_t{1} << 61;
// With both offsets clamped, the widest difference is 2^61 - (-2^61) = 2^62, still below the 2^63
// limit.
std::int64_t bounded(std::int64_t offset) {
    return offset > offsetBound ? offsetBound : offset < -offsetBound ? -offsetBound : offset;
}

template <std::size_t W>
int cmp(const PGIText<W>& a, const PGIText<W>& b) {
    return a.compare(b);
}

}  // namespace

// The limit itself is included: 2147483647 bytes gives version 1, one byte more gives version 2.
PGIFormat pgiFormatFor(std::int64_t databaseSize) {
    return databaseSize <= pgiFormat1LargestDatabase ? pgiFormat1 : pgiFormat2;
}

std::optional<PGIFormat> pgiFormatOf(std::uint16_t version, std::uint16_t recordSize) {
    for (const PGIFormat& known : {pgiFormat1, pgiFormat2}) {
        // Both numbers must match as a pair, so version 1 with record size 150 is refused.
        if (known == PGIFormat{version, recordSize}) return known;
    }
    return std::nullopt;
}

void PGIEntry::setTags(std::string_view whiteTag, std::string_view blackTag,
                       std::string_view ecoTag, std::string_view siteTag, std::string_view eventTag,
                       std::string_view dateTag, std::string_view roundTag,
                       std::string_view resultTag) {
    white.set(whiteTag);
    black.set(blackTag);
    eco.set(ecoTag);
    site.set(siteTag);
    event.set(eventTag);
    date.set(dateTag);
    round.set(roundTag);
    result.set(resultTag);
}

void PGIEntry::fillFromGame(const Game& game) {
    gameStart = game.gameStart;
    gameEnd = game.gameEnd;
    const HeaderText& h = game.headers;
    setTags(h.white, h.black, h.eco, h.site, h.event, h.date, h.round, h.result);
}

void PGIEntry::encode(std::span<std::uint8_t> record, PGIFormat format) const {
    std::memset(record.data(), 0, format.recordSize);
    if (format.version == 1) {
        putI32(record.data(), static_cast<std::int32_t>(gameStart));
        putI32(record.data() + 4, static_cast<std::int32_t>(gameEnd));
    } else {
        putI64(record.data(), gameStart);
        putI64(record.data() + 8, gameEnd);
    }
    // Two offsets of 4 or 8 bytes put the texts at byte 8 or 16; ECO, 116 further on, lands at 124
    // or 132.
    std::uint8_t* texts = record.data() + 2 * format.offsetWidth();
    put(texts, whiteAt, white);
    put(texts, blackAt, black);
    put(texts, siteAt, site);
    put(texts, eventAt, event);
    put(texts, dateAt, date);
    put(texts, roundAt, round);
    put(texts, ecoAt, eco);
    put(texts, resultAt, result);
}

void PGIEntry::decode(std::span<const std::uint8_t> record, PGIFormat format) {
    if (format.version == 1) {
        gameStart = getI32(record.data());
        gameEnd = getI32(record.data() + 4);
    } else {
        gameStart = bounded(getI64(record.data()));
        gameEnd = bounded(getI64(record.data() + 8));
    }
    const std::uint8_t* texts = record.data() + 2 * format.offsetWidth();
    // The arguments follow setTags' parameter order, not the record's. All are string views, so a
    // swapped pair would still compile.
    setTags(fieldText(texts, whiteAt, 32), fieldText(texts, blackAt, 32),
            fieldText(texts, ecoAt, 10), fieldText(texts, siteAt, 20),
            fieldText(texts, eventAt, 16), fieldText(texts, dateAt, 12),
            fieldText(texts, roundAt, 4), fieldText(texts, resultAt, 8));
}

int compareSortKey(const PGIEntry& a, const PGIEntry& b) {
    int c = cmp(a.eco, b.eco);
    if (c == 0) c = cmp(a.date, b.date);
    if (c == 0) c = cmp(a.white, b.white);
    if (c == 0) c = cmp(a.black, b.black);
    // memcmp promises only a sign, so the result is reduced to -1, 0 or 1.
    return (c > 0) - (c < 0);
}

bool precedes(const PGIEntry& a, const PGIEntry& b) { return compareSortKey(a, b) < 0; }

// Result and the two offsets are left out, so entries that differ only in these count as the same.
bool sameHeader(const PGIEntry& a, const PGIEntry& b) {
    return a.eco == b.eco && a.white == b.white && a.black == b.black && a.date == b.date &&
           a.site == b.site && a.event == b.event && a.round == b.round;
}

}  // namespace gambix
