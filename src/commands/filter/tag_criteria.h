// The criteria that test a game's tags and length: white=, black=, date=,
// result=, elo=, event=, site= and plies=. Each is read from its text once
// (a value that cannot mean anything is refused with the reason) and then
// tested on games read in sequence, and, where the index keeps what it
// needs (white, black, date, result), on index records.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "pgn/pgn.h"

namespace gambix {

struct PGIEntry;

enum class TagKey { white, black, date, result, elo, event, site, plies };

// A date as the Date tag writes it, "YYYY.MM.DD": each part a number, or
// unknown ("?" in every place); parts a bound leaves out are unknown too.
struct DateParts {
    std::array<int, 3> part{-1, -1, -1};  // year, month, day; -1 unknown
    int known = 0;                        // parts given, from the year on
};

class TagCriterion {
  public:
    // The criterion for the value after "key=", or nothing with why not in
    // `problem` (a clause that completes "... criteria [TEXT]: ").
    static std::optional<TagCriterion> parse(TagKey key, std::string_view value,
                                             std::string& problem);

    TagKey key() const { return key_; }
    // Whether records of an index can answer it as the games' tags would.
    bool answeredByIndex() const;

    bool matches(const Game& game) const;
    bool matches(const PGIEntry& entry) const;

  private:
    bool textMatches(std::string_view white, std::string_view black, std::string_view date,
                     std::string_view result) const;
    bool dateMatches(std::string_view date) const;

    TagKey key_ = TagKey::white;
    std::string text_;         // white, black, event, site, result
    DateParts from_, to_;      // date: from_ alone, or a range
    bool range_ = false;       // date, elo, plies: two bounds
    long low_ = 0, high_ = 0;  // elo, plies
};

// The date parts of a Date tag's value; nothing when it is not of the form
// "Y.M.D" with numbers or question marks (a date without dots is a year).
std::optional<DateParts> readDateParts(std::string_view text);

// The half-moves of a game's main line: the tokens of its move text that
// are neither move numbers, results, NAGs nor lone annotation marks.
long mainLinePlies(std::string_view moveText);

}  // namespace gambix
