/*
 * Checks how strings and whole lines of JSON are written by comparing the exact bytes produced,
 * the closing line feed included.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/support.h"

namespace gambix {
namespace {

std::string jsonOf(std::string_view text) {
    std::string out;
    appendJsonString(out, text);
    return out;
}

TEST(JsonLine, StringsAreEscapedAndAlwaysValidUtf8) {
    struct Case {
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"a \"b\" \\c", "\"a \\\"b\\\" \\\\c\""},
        {std::string("t\tn\nnul\0x\x7f", 10), "\"t\\u0009n\\u000anul\\u0000x\\u007f\""},
        {"Caf\xc3\xa9", "\"Caf\xc3\xa9\""},                // UTF-8 stays
        {"M\xfcller", "\"M\xc3\xbcller\""},                // Latin-1 becomes UTF-8
        {"\xe2\x82", "\"\xc3\xa2\xc2\x82\""},              // a cut sequence, byte by byte
        {"\xed\xa0\x80", "\"\xc3\xad\xc2\xa0\xc2\x80\""},  // no surrogates
        {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},      // four bytes
    };
    for (const Case& c : cases) EXPECT_EQ(jsonOf(c.text), c.json) << c.text;
}

TEST(JsonLine, FieldsInTheOrderGiven) {
    EXPECT_EQ(JsonLine().number("games", 2).text("file", "a.pgn").number("errors", -1).finish(),
              "{\"games\":2,\"file\":\"a.pgn\",\"errors\":-1}\n");
    EXPECT_EQ(JsonLine().finish(), "{}\n");
}

}  // namespace
}  // namespace gambix
