// MoveTextTokens: the tokens of a PGN move text, left to right.
//
// Blanks, tabs, CR and LF separate tokens, and so do "{", "}", "(", ")"
// and ";", which never belong to one. Passed over whole, never handed out:
//  - a "{" comment, up to the next "}" (or the end of the text);
//  - a ";" comment, up to the end of its line;
//  - a line whose first character is "%" (an escape line);
//  - a "(" variation, up to its matching ")", with the variations nested
//    in it and both kinds of comment inside it (a parenthesis inside a
//    comment does not count); "%" is not special in a variation;
//  - a stray "}" or ")".
// A token that begins with a number followed by dots ends after those dots:
// "12.e4" gives "12." and "e4", "1.2.e4" gives "1.", "2." and "e4". Every
// other token runs to the next separator or the end of the text. Every
// byte, NUL and bytes above 127 included, that is none of these characters
// belongs to a token. Nothing is copied or allocated: tokens are views into
// the text.
#pragma once

#include <cstddef>
#include <string_view>

namespace gambix {

// The steps every reader of move text takes over comments and variations.
namespace movetext {
// One past the next c at or after from, or the end of the text.
std::size_t after(std::string_view text, char c, std::size_t from);
// The LF that ends the line holding from, or the end of the text.
std::size_t lineEnd(std::string_view text, std::size_t from);
// One past the ")" that closes a variation whose "(" lies just before
// from, with the comments and variations inside it; npos when it never
// closes.
std::size_t variationEnd(std::string_view text, std::size_t from);
}  // namespace movetext

class MoveTextTokens {
  public:
    explicit MoveTextTokens(std::string_view text) : text_(text) {}

    // The next token; false when the text holds no further token.
    bool next(std::string_view& token);

  private:
    std::size_t after(char c, std::size_t from) const;
    std::size_t lineEnd(std::size_t from) const;
    std::size_t afterVariation(std::size_t from) const;
    std::size_t tokenEnd(std::size_t from) const;

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace gambix
