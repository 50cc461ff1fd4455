/*
 * Counts header runs in two ways and demands the same answer: literalCount is a plain reading of
 * the rule on the whole text, while GameCounter is fed the text in pieces. Where the pieces are
 * cut must not matter, even inside a byte order mark or a line end.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/support.h"

namespace gambix {
namespace {

// The rule read literally: split the text into lines at LF (after a
// leading byte order mark), count the '[' lines that follow a line that is
// not one.
long literalCount(std::string text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    long count = 0;
    bool last = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const bool bracket = end > at && text[at] == '[';
        if (bracket && !last) ++count;
        // An empty line sets this to false, so "[A]\n\n[B]" counts 2 while "[A]\n[B]" counts 1.
        last = bracket;
        at = end + 1;
    }
    return count;
}

long countInPieces(const std::string& text, const std::vector<std::size_t>& cuts) {
    GameCounter counter;
    std::size_t from = 0;
    // The cuts must ascend and stay within the text, since the lengths are unsigned differences.
    for (std::size_t cut : cuts) {
        counter.add(text.data() + from, cut - from);
        from = cut;
    }
    counter.add(text.data() + from, text.size() - from);
    return counter.count();
}

TEST(GameCounter, CountsHeaderRuns) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::vector<std::pair<std::string, long>> cases = {
        {"", 0},
        {"[", 1},
        {"\n[", 1},
        {"[A]\n[B]\n\n1. e4 *\n\n[C]\n\n*\n", 2},
        {"[A]\r\n[B]\r\n\r\n*\r\n\r\n[C]\r\n", 2},
        {"[A]\rx\n[B]\n", 1},  // a lone CR does not end a line
        {" [A]\n", 0},
        {bom + "[A]\n\n*\n", 1},
        {"x" + bom + "[A]\n", 0},
        {bom, 0},
        {"\xEF\xBB", 0},
        {"[A]\n" + std::string(200, 'x') + "\n[B]", 2},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(literalCount(text), expected) << text;
        // Cuts at 0 and at the full size feed an empty piece, which must change nothing.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            EXPECT_EQ(countInPieces(text, {cut}), expected) << text << " cut at " << cut;
        }
    }
}

TEST(GameCounter, AgreesWithTheLiteralRuleOnRandomTextsInRandomPieces) {
    // The fixed seed makes each run test the same texts and cuts.
    std::mt19937 random(7);
    // Brackets and line feeds stand twice, which makes header runs and empty lines more frequent.
    const std::string alphabet = "[[\n\n\r a\xEF\xBB\xBF";
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 1000);
        if (random() % 4 == 0) text = "\xEF\xBB\xBF";
        for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        std::vector<std::size_t> cuts;
        for (std::size_t at = 0; at < text.size();) {
            at += 1 + random() % 200;
            if (at < text.size()) cuts.push_back(at);
        }
        ASSERT_EQ(countInPieces(text, cuts), literalCount(text)) << "round " << round;
    }
}

}  // namespace
}  // namespace gambix
