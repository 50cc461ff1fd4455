/*
 * Turns the text of a tag or length criterion into search text or bounds once, then tells for each
 * game or index record whether it fits. TagCriterion::parse fills only the fields its key needs,
 * and the matches overloads read those same fields, so a new key has to be handled on both sides.
 * Games and index records share textMatches for names, dates and results; event, site, ratings and
 * length are tested on games alone.
 */
#include "commands/filter/tag_criteria.h"

#include <algorithm>
#include <limits>

#include "base/base.h"
#include "index/index.h"

namespace gambix {

namespace {

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number of at most nine digits; nothing otherwise.
std::optional<long> readNumber(std::string_view text) {
    // Nine digits keep the value at 999999999 or below, which fits even a 32-bit long, so the loop
    // cannot overflow.
    if (!allDigits(text) || text.size() > 9) return std::nullopt;
    long value = 0;
    for (const char c : text) value = value * 10 + (c - '0');
    return value;
}

// One of the two halves of a "LOW-HIGH" value, or the value whole.
struct Bounds {
    std::string_view low, high;
    bool range = false;
};

// Splits at the first dash: "1200-1800" gives 1200 and 1800, while "-5" gives an empty low half,
// which the number and date readers refuse. Without a dash both halves are the whole value.
Bounds splitRange(std::string_view value) {
    const std::size_t dash = value.find('-');
    if (dash == std::string_view::npos) return {value, value, false};
    return {value.substr(0, dash), value.substr(dash + 1), true};
}

// A bound of a date criterion: a year, a year and month, or a whole date,
// every part a number in its range.
std::optional<DateParts> readDateBound(std::string_view text) {
    const std::optional<DateParts> parts = readDateParts(text);
    if (!parts || parts->known == 0) return std::nullopt;
    for (int k = 0; k < parts->known; ++k) {
        if (parts->part[k] < 0) return std::nullopt;
    }
    if (parts->known >= 2 && (parts->part[1] < 1 || parts->part[1] > 12)) return std::nullopt;
    if (parts->known == 3 && (parts->part[2] < 1 || parts->part[2] > 31)) return std::nullopt;
    return parts;
}

// -1, 0 or 1 as the date compares with the bound over the parts the bound
// gives; nothing when one of those parts of the date is unknown.
std::optional<int> compareToBound(const DateParts& date, const DateParts& bound) {
    for (int k = 0; k < bound.known; ++k) {
        if (date.part[k] < 0) return std::nullopt;
        if (date.part[k] != bound.part[k]) return date.part[k] < bound.part[k] ? -1 : 1;
    }
    return 0;
}

// Whether a is later than b over the parts both give.
bool later(const DateParts& a, const DateParts& b) {
    // For 2001 and 2001.03 only the years are compared, so neither is later and the range
    // 2001.03-2001 is accepted.
    for (int k = 0; k < std::min(a.known, b.known); ++k) {
        if (a.part[k] != b.part[k]) return a.part[k] > b.part[k];
    }
    return false;
}

bool isResultToken(std::string_view token) {
    return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
}

// Digits, which may be missing, followed by nothing but dots: "12." and "12..." pass, "12.e4" does
// not.
bool isMoveNumber(std::string_view token) {
    const std::size_t digits = token.find_first_not_of("0123456789");
    if (digits == std::string_view::npos) return false;
    return token.find_first_not_of('.', digits) == std::string_view::npos;
}

// The value of the last header line whose tag name is exactly `name`.
std::optional<std::string_view> lastTagValue(const HeaderText& headers, std::string_view name) {
    std::optional<std::string_view> value;
    for (int k = 0; k < headers.lineCount(); ++k) {
        const std::optional<std::string_view> line = headers.lineAt(k);
        if (line && tagName(*line) == name) value = HeaderText::tagValueOf(*line);
    }
    return value;
}

}  // namespace

std::optional<DateParts> readDateParts(std::string_view text) {
    DateParts parts;
    std::size_t from = 0;
    for (int k = 0; k < 3; ++k) {
        // After a trailing dot, from equals the size of the text; substr allows that and yields an
        // empty piece, which is refused below.
        const std::size_t dot = text.find('.', from);
        const std::string_view piece =
            text.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from);
        if (allDigits(piece) && piece.size() <= (k == 0 ? 4u : 2u)) {
            // The piece is one to four digits here, so readNumber has a value to dereference.
            parts.part[k] = static_cast<int>(*readNumber(piece));
        } else if (piece.empty() || piece.find_first_not_of('?') != std::string_view::npos) {
            return std::nullopt;
        }
        // A part made of question marks counts as given too, so known alone does not say that a
        // part has a number.
        parts.known = k + 1;
        if (dot == std::string_view::npos) return parts;
        from = dot + 1;
    }
    return std::nullopt;  // a fourth part
}

// For the tokens 1. e4 e5! 2. Nf3 $1 1-0 the count is 3. Moves are not checked against the rules:
// a token that none of the exclusions catches counts as a half-move.
long mainLinePlies(std::string_view moveText) {
    MoveTextTokens tokens(moveText);
    std::string_view token;
    long plies = 0;
    while (tokens.next(token)) {
        if (isMoveNumber(token) || isResultToken(token) || token.starts_with('$') ||
            token.find_first_not_of("!?.") == std::string_view::npos)
            continue;
        ++plies;
    }
    return plies;
}

std::optional<TagCriterion> TagCriterion::parse(TagKey key, std::string_view value,
                                                std::string& problem) {
    TagCriterion c;
    c.key_ = key;
    // There is no default, so a compiler can warn about a TagKey without a case; the return after
    // the switch is for values outside the enumeration.
    switch (key) {
        case TagKey::white:
        case TagKey::black:
        case TagKey::event:
        case TagKey::site:
            if (value.empty()) {
                problem = "it names no text to look for";
                return std::nullopt;
            }
            c.text_ = value;
            return c;
        case TagKey::result:
            if (!isResultToken(value)) {
                problem = "a result is 1-0, 0-1, 1/2-1/2 or *";
                return std::nullopt;
            }
            c.text_ = value;
            return c;
        case TagKey::date: {
            const Bounds b = splitRange(value);
            const std::optional<DateParts> from = readDateBound(b.low);
            // A value such as "1998-" is a range with an empty second half, which readDateBound
            // refuses, rather than an open-ended one.
            const std::optional<DateParts> to = b.range ? readDateBound(b.high) : from;
            if (!from || !to) {
                problem = "a date is YYYY, YYYY.MM or YYYY.MM.DD, or two of them joined by '-'";
                return std::nullopt;
            }
            if (b.range && later(*from, *to)) {
                problem = "the first date of the range is later than the second";
                return std::nullopt;
            }
            c.from_ = *from;
            c.to_ = *to;
            c.range_ = b.range;
            return c;
        }
        case TagKey::elo:
        case TagKey::plies: {
            const Bounds b = splitRange(value);
            const std::optional<long> low = readNumber(b.low);
            const std::optional<long> high = readNumber(b.high);
            if (!low || !high) {
                problem = key == TagKey::elo
                              ? "a rating is a whole number, or two joined by '-'"
                              : "a count of half-moves is a whole number, or two joined by '-'";
                return std::nullopt;
            }
            if (*low > *high) {
                problem = "the first number of the range is greater than the second";
                return std::nullopt;
            }
            c.low_ = *low;
            c.high_ = *high;
            c.range_ = b.range;
            return c;
        }
    }
    return std::nullopt;
}

// The keys named here must each have a case in textMatches, the only test an index record goes
// through.
bool TagCriterion::answeredByIndex() const {
    return key_ == TagKey::white || key_ == TagKey::black || key_ == TagKey::date ||
           key_ == TagKey::result;
}

// A single bound asks for equality over the parts it gives, so 1998.05 takes any day of that
// month. A range includes both ends: 1998-1999.06 takes 1999.06.30 but not 1999.07.01. A date too
// incomplete to compare with a bound does not match.
bool TagCriterion::dateMatches(std::string_view date) const {
    const std::optional<DateParts> parts = readDateParts(date);
    if (!parts) return false;
    const std::optional<int> low = compareToBound(*parts, from_);
    if (!low) return false;
    if (!range_) return *low == 0;
    const std::optional<int> high = compareToBound(*parts, to_);
    return high && *low >= 0 && *high <= 0;
}

bool TagCriterion::textMatches(std::string_view white, std::string_view black,
                               std::string_view date, std::string_view result) const {
    switch (key_) {
        case TagKey::white:
            return contains(white, text_);
        case TagKey::black:
            return contains(black, text_);
        case TagKey::date:
            return dateMatches(date);
        case TagKey::result:
            return result == text_;
        default:
            return false;
    }
}

bool TagCriterion::matches(const Game& game) const {
    const HeaderText& h = game.headers;
    switch (key_) {
        case TagKey::event:
            return contains(h.event, text_);
        case TagKey::site:
            return contains(h.site, text_);
        case TagKey::elo: {
            const auto rating = [&](std::string_view name) {
                const std::optional<std::string_view> value = lastTagValue(h, name);
                return value ? readNumber(*value) : std::nullopt;
            };
            const std::optional<long> white = rating("WhiteElo");
            const std::optional<long> black = rating("BlackElo");
            // Both players need a readable rating; a missing tag or a value such as "?" rules the
            // game out.
            if (!white || !black) return false;
            // A single rating is a minimum, so 2400 takes games where both players have 2400 or
            // more. A single plies value, tested below, is an exact length, since parse stored it
            // as both bounds.
            const long high = range_ ? high_ : std::numeric_limits<long>::max();
            return *white >= low_ && *black >= low_ && *white <= high && *black <= high;
        }
        case TagKey::plies: {
            const long plies = mainLinePlies(game.moveText);
            return plies >= low_ && plies <= high_;
        }
        default:
            return textMatches(h.white, h.black, h.date, h.result);
    }
}

bool TagCriterion::matches(const PGIEntry& entry) const {
    return textMatches(entry.white.view(), entry.black.view(), entry.date.view(),
                       entry.result.view());
}

}  // namespace gambix
