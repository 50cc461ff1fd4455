#include "index/pgi_entry.h"

#include "pgn/pgn.h"

namespace gambix {

namespace {

// Record offsets of the text fields.
constexpr std::size_t whiteAt = 8, blackAt = 40, siteAt = 72, eventAt = 92, dateAt = 108,
                      roundAt = 120, ecoAt = 124, resultAt = 134;

template <std::size_t W>
void put(std::span<std::uint8_t, pgiRecordSize> record, std::size_t at, const PGIText<W>& field) {
    std::memcpy(record.data() + at, field.bytes.data(), W);
}

// A field of a record as text: up to its first zero, never beyond its width.
std::string_view fieldText(std::span<const std::uint8_t, pgiRecordSize> record, std::size_t at,
                           std::size_t width) {
    const char* p = reinterpret_cast<const char*>(record.data() + at);
    std::size_t n = 0;
    while (n < width && p[n] != '\0') ++n;
    return std::string_view(p, n);
}

template <std::size_t W>
int cmp(const PGIText<W>& a, const PGIText<W>& b) {
    return a.compare(b);
}

}  // namespace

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
    gameStart = static_cast<std::int32_t>(game.gameStart);
    gameEnd = static_cast<std::int32_t>(game.gameEnd);
    const HeaderText& h = game.headers;
    setTags(h.white, h.black, h.eco, h.site, h.event, h.date, h.round, h.result);
}

void PGIEntry::encode(std::span<std::uint8_t, pgiRecordSize> record) const {
    std::memset(record.data(), 0, pgiRecordSize);
    putI32(record.data(), gameStart);
    putI32(record.data() + 4, gameEnd);
    put(record, whiteAt, white);
    put(record, blackAt, black);
    put(record, siteAt, site);
    put(record, eventAt, event);
    put(record, dateAt, date);
    put(record, roundAt, round);
    put(record, ecoAt, eco);
    put(record, resultAt, result);
}

void PGIEntry::decode(std::span<const std::uint8_t, pgiRecordSize> record) {
    gameStart = getI32(record.data());
    gameEnd = getI32(record.data() + 4);
    setTags(fieldText(record, whiteAt, 32), fieldText(record, blackAt, 32),
            fieldText(record, ecoAt, 10), fieldText(record, siteAt, 20),
            fieldText(record, eventAt, 16), fieldText(record, dateAt, 12),
            fieldText(record, roundAt, 4), fieldText(record, resultAt, 8));
}

int compareSortKey(const PGIEntry& a, const PGIEntry& b) {
    int c = cmp(a.eco, b.eco);
    if (c == 0) c = cmp(a.date, b.date);
    if (c == 0) c = cmp(a.white, b.white);
    if (c == 0) c = cmp(a.black, b.black);
    return (c > 0) - (c < 0);
}

bool precedes(const PGIEntry& a, const PGIEntry& b) { return compareSortKey(a, b) < 0; }

bool sameHeader(const PGIEntry& a, const PGIEntry& b) {
    return a.eco == b.eco && a.white == b.white && a.black == b.black && a.date == b.date &&
           a.site == b.site && a.event == b.event && a.round == b.round;
}

}  // namespace gambix
