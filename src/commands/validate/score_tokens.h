// ScoreTokens: the tokens of a game's move text as the legality check reads
// them, each with its kind and the line of the text it stands on.
//
// The text is cut as the replay cuts it: blanks, tabs, CR and LF separate
// tokens, and so do "{", "}", "(", ")" and ";", which never belong to one;
// a number followed by dots ends after them ("12.e4" gives "12." and "e4").
// Passed over, never handed out: "{" comments (to the next "}" or the end),
// ";" comments (to the end of the line), lines that begin with "%", whole
// variations with what is nested in them, stray "}" and ")", annotation
// glyphs ("!", "?!", "+-", "=", "+/-" and the like: only the characters
// "!?+-=/~", but not "--", the null move), and "e.p." or "ep" standing
// alone. What is left is handed out as:
//  - moveNumber: digits followed by dots, dots alone, or digits alone
//    ("1.", "12...", "...", "29": files write "29 Ng4" for "29. Ng4");
//  - nag: "$" and digits;
//  - result: exactly "1-0", "0-1", "1/2-1/2" or "*";
//  - move: every other token, for the rules to read. An "e.p." or "ep"
//    that follows it on the same line, after blanks or tabs, is joined to
//    it: the text then runs from the move to the end of the "e.p." as
//    written ("exd6 e.p.");
//  - unclosedVariation: a "(" whose variation is still open at the end of
//    the text; its text is "(" and no token follows it.
// Tokens are views into the text; lineOf gives a token's line, counting the
// text's lines from 1 (a line ends at its LF), only when it is asked for.
#pragma once

#include <cstddef>
#include <string_view>

namespace gambix {

enum class ScoreTokenKind { move, moveNumber, nag, result, unclosedVariation };

struct ScoreToken {
    ScoreTokenKind kind = ScoreTokenKind::move;
    std::string_view text;
    std::size_t offset = 0;  // where it begins in the text
};

class ScoreTokens {
  public:
    explicit ScoreTokens(std::string_view text) : text_(text) {}

    // The next token; false when the text holds no further one.
    bool next(ScoreToken& token);

    // The line of a token of this text.
    long lineOf(const ScoreToken& token) const;

  private:
    // The position after the next c at or after from (the end when none).
    std::size_t after(char c, std::size_t from) const;
    std::size_t lineEnd(std::size_t from) const;
    // After the ")" that closes a variation opened just before from;
    // nothing found: npos.
    std::size_t afterVariation(std::size_t from) const;
    std::size_t tokenEnd(std::size_t from) const;
    // Where an "e.p." or "ep" that follows a move ending at `end` ends
    // (end itself when none follows on its line).
    std::size_t enPassantEnd(std::size_t end) const;
    std::string_view text_;
    std::size_t pos_ = 0;
    bool done_ = false;
};

}  // namespace gambix
