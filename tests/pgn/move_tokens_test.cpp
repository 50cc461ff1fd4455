/*
 * Checks how MoveTextTokens cuts PGN move text into tokens. The reader is built over a
 * string_view, and next() hands out one token after another until it returns false; tokensOf
 * collects them. Comments, variations and escape lines must vanish, and the reader must stay
 * within its view.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pgn/pgn.h"

namespace gambix {
namespace {

std::vector<std::string> tokensOf(std::string_view text) {
    std::vector<std::string> tokens;
    MoveTextTokens reader(text);
    // Copies each view into a string, so the list does not depend on the reader or on the text
    // behind it.
    for (std::string_view token; reader.next(token);) tokens.emplace_back(token);
    return tokens;
}

using Tokens = std::vector<std::string>;

TEST(MoveTextTokens, SplitsAsPgnDoes) {
    const std::string nul("e4\0x", 4);
    struct Case {
        const char* name;
        std::string text;
        Tokens tokens;
    };
    // Nested variations are counted here, and brackets inside comments are not. In "a (b (c {)} d)
    // ; )\n e) f" the depth goes to 2, the braces hide one closer, "d)" brings it to 1, the
    // semicolon hides another up to the line end, and "e)" closes the last, leaving a and f. A %
    // starts an escape line only as the first character of a line.
    const Case cases[] = {
        {"separators", "\n1.\te4\r\ne5  2. Nf3\n", {"1.", "e4", "e5", "2.", "Nf3"}},
        {"brackets end tokens", "e4{c}e5(v)d4;x\nc4)", {"e4", "e5", "d4", "c4"}},
        {"a number and its dots",
         "12.e4 12...e5 1..Nf3",
         {"12.", "e4", "12...", "e5", "1..", "Nf3"}},
        {"numbers in a row", "1.2.e4", {"1.", "2.", "e4"}},
        {"dots without a number", "...e5", {"...e5"}},
        {"results and castling stay whole",
         "O-O-O 0-0 1-0 1/2-1/2 *",
         {"O-O-O", "0-0", "1-0", "1/2-1/2", "*"}},
        {"nested variations with comments", "a (b (c {)} d) ; )\n e) f", {"a", "f"}},
        {"escape lines", "%x y\n%\ne4 %d5\n %e5", {"e4", "%d5", "%e5"}},
        {"% first in the text", "%e4\nd4", {"d4"}},
        {"a % line inside a comment", "{\n%} e4", {"e4"}},
        {"stray closers", "} ) e4 )}", {"e4"}},
        {"left open at the end", "e4 {x", {"e4"}},
        {"variation left open", "e4 (d4 {", {"e4"}},
        {"; on the last line", "e4 ; x", {"e4"}},
        {"NUL and high bytes belong to tokens", nul + " \xe9\xff", {nul, "\xe9\xff"}},
        {"the last token without a separator", "e4 e5", {"e4", "e5"}},
        {"nothing", "", {}},
        {"only separators", " \n\t\r", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(tokensOf(c.text), c.tokens) << c.name;
}

TEST(MoveTextTokens, ReadsNothingBeyondTheText) {
    // Views that end inside a larger buffer: a read past their end would
    // see the characters after it (and the sanitizer would see a read past
    // a heap buffer for the copies).
    const std::string buffer = "1. e4 {x} (y) ;z\n%w e5 junk";
    // Cuts the buffer at every length, the empty and the full one included, so the text ends once
    // inside each construct.
    for (std::size_t length = 0; length <= buffer.size(); ++length) {
        const std::string copy = buffer.substr(0, length);
        EXPECT_EQ(tokensOf(std::string_view(buffer).substr(0, length)), tokensOf(copy)) << length;
    }
}

}  // namespace
}  // namespace gambix
