/*
 * Checks the text form of elapsed seconds and the mapping of command-line words to command codes.
 */
#include <gtest/gtest.h>

#include "app/app.h"

namespace gambix {
namespace {

TEST(ElapsedTime, Text) {
    EXPECT_EQ(elapsedTimeText(0), "00:00:00");
    EXPECT_EQ(elapsedTimeText(3600 + 120 + 5), "01:02:05");
    EXPECT_EQ(elapsedTimeText(59), "00:00:59");
    EXPECT_EQ(elapsedTimeText(3599), "00:59:59");
    // Hours are neither wrapped into days nor cut to two digits: 360000 seconds give 100 hours.
    EXPECT_EQ(elapsedTimeText(100LL * 3600), "100:00:00");
}

TEST(CommandCode, SwitchesAndWordsWhateverTheirCase) {
    EXPECT_EQ(commandCode("-B"), CommandCode::BREAK);
    EXPECT_EQ(commandCode("Break"), CommandCode::BREAK);
    EXPECT_EQ(commandCode("-jr"), CommandCode::JOINRECURSE);
    EXPECT_EQ(commandCode("JoinRecurse"), CommandCode::JOINRECURSE);
    EXPECT_EQ(commandCode("-RQ"), CommandCode::REDUCEQUICK);
    EXPECT_EQ(commandCode("setecoall"), CommandCode::SETECOALL);
    EXPECT_EQ(commandCode("-t"), CommandCode::TEST);
    // The switch -t is known but its word is not, so this must stay UNKNOWN.
    EXPECT_EQ(commandCode("test"), CommandCode::UNKNOWN);
    // A known switch with a letter added must not match by its beginning.
    EXPECT_EQ(commandCode("-bx"), CommandCode::UNKNOWN);
    EXPECT_EQ(commandCode("-"), CommandCode::UNKNOWN);
    EXPECT_EQ(commandCode(""), CommandCode::UNKNOWN);
}

}  // namespace
}  // namespace gambix
