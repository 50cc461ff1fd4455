/*
 * Splits short move texts with ScoreTokens and compares the tokens, in order, with lists written
 * by hand. tokensOf reads until next returns false and turns each token into a string of its kind,
 * text and line, so one comparison of lists covers what is returned, what is passed over and where
 * each token stands.
 */
#include "commands/validate/score_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gambix {
namespace {

// Each token as KIND:TEXT@LINE, KIND one of m (move), n (move number),
// g (NAG), r (result), v (unclosed variation).
std::vector<std::string> tokensOf(std::string_view text) {
    std::vector<std::string> tokens;
    ScoreTokens reader(text);
    for (ScoreToken token; reader.next(token);) {
        // The switch has no default, so a token of a kind not listed there keeps the "?" and fails
        // its comparison.
        const char* kind = "?";
        switch (token.kind) {
            case ScoreTokenKind::move:
                kind = "m";
                break;
            case ScoreTokenKind::moveNumber:
                kind = "n";
                break;
            case ScoreTokenKind::nag:
                kind = "g";
                break;
            case ScoreTokenKind::result:
                kind = "r";
                break;
            case ScoreTokenKind::unclosedVariation:
                kind = "v";
                break;
        }
        tokens.push_back(std::string(kind) + ":" + std::string(token.text) + "@" +
                         std::to_string(reader.lineOf(token)));
    }
    return tokens;
}

using Tokens = std::vector<std::string>;

// What cannot be a legal move is still returned as a move when it is not passed over: a lone $,
// 1-0-1 and a %y inside a line all come out with kind m, which leaves judging them to the caller.
TEST(ScoreTokens, KindsAndLines) {
    struct Case {
        const char* name;
        std::string text;
        Tokens tokens;
    };
    const Case cases[] = {
        {"lines counted from 1 at LFs",
         "\n1. e4 e5\n2. Nf3\r\n\n Nc6 1-0",
         {"n:1.@2", "m:e4@2", "m:e5@2", "n:2.@3", "m:Nf3@3", "m:Nc6@5", "r:1-0@5"}},
        {"numbers glued to moves",
         "1.e4 1...e5 12.Nf3 1.2.d4",
         {"n:1.@1", "m:e4@1", "n:1...@1", "m:e5@1", "n:12.@1", "m:Nf3@1", "n:1.@1", "n:2.@1",
          "m:d4@1"}},
        {"dots alone are a move number, dots before a move are not",
         "... e5 ...e5",
         {"n:...@1", "m:e5@1", "m:...e5@1"}},
        {"comments of both kinds pass their lines",
         "e4 {a\nb\n} e5 ; x (y\nNf3",
         {"m:e4@1", "m:e5@3", "m:Nf3@4"}},
        {"variations pass whole, nested, with comments",
         "e4 (d4 (c4) {)} ;)\n d5) e5\nNf3",
         {"m:e4@1", "m:e5@2", "m:Nf3@3"}},
        {"an unclosed variation ends the text",
         "e4 e5\n(Nf3 {)} (d4) Nc6\nBb5 Nf6",
         {"m:e4@1", "m:e5@1", "v:(@2"}},
        {"NAGs and glyphs",
         "e4 $1 ! e5?! +- Nf3 $ +/- = ~ Nc6!!",
         {"m:e4@1", "g:$1@1", "m:e5?!@1", "m:Nf3@1", "m:$@1", "m:Nc6!!@1"}},
        {"the null move is judged", "e4 -- e5", {"m:e4@1", "m:--@1", "m:e5@1"}},
        {"results",
         "1-0 0-1 1/2-1/2 * 1-0-1 ½-½",
         {"r:1-0@1", "r:0-1@1", "r:1/2-1/2@1", "r:*@1", "m:1-0-1@1", "m:½-½@1"}},
        {"castling is a move, a number alone a move number",
         "O-O 0-0-0 12 Nf3",
         {"m:O-O@1", "m:0-0-0@1", "n:12@1", "m:Nf3@1"}},
        {"e.p. joins the move before it on its line",
         "exd6 e.p. exd6\te.p. exd6e.p. exd6 ep",
         {"m:exd6 e.p.@1", "m:exd6\te.p.@1", "m:exd6e.p.@1", "m:exd6 ep@1"}},
        {"e.p. after several blanks joins; a move in e after one does not",
         "exd6  \t e.p. exd6 e5 exd6 ex",
         {"m:exd6  \t e.p.@1", "m:exd6@1", "m:e5@1", "m:exd6@1", "m:ex@1"}},
        {"e.p. alone, on the next line or after a number, passes",
         "exd6\ne.p. 1. e.p. e.p.x",
         {"m:exd6@1", "n:1.@2", "m:e.p.x@2"}},
        {"escape lines", "%x e4\ne4 %y\n%z\nd5", {"m:e4@2", "m:%y@2", "m:d5@4"}},
        {"stray closers", "e4 } ) e5", {"m:e4@1", "m:e5@1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(tokensOf(c.text), c.tokens) << c.name;
}

TEST(ScoreTokens, BytesOfAnyKindStayInTheirToken) {
    // The length 8 is needed because a string built from the bare literal would end at the NUL,
    // after e4. The expected token is given its length, 9, for the same reason.
    const std::string nul("e4\0x\x01 e5", 8);
    EXPECT_EQ(tokensOf(nul), (Tokens{std::string("m:e4\0x\x01@1", 9), "m:e5@1"}));
    const std::string longToken(10000, 'N');
    EXPECT_EQ(tokensOf("e4 " + longToken + "\nd4"),
              (Tokens{"m:e4@1", "m:" + longToken + "@1", "m:d4@2"}));
}

}  // namespace
}  // namespace gambix
