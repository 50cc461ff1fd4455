// A quiet console: what it leaves out, and that it leaves the rest whole.
#include <gtest/gtest.h>

#include <string>

#include "support/support.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

// Prints what a command prints, per game and in progress lines among the
// rest, and tells what came out.
std::string printRun(bool quiet) {
    testing::ConsoleCapture capture;
    Console& console = Console::instance();
    console.setQuiet(quiet);
    console.printMessage("Reducing file DB.PGN (592 bytes)...\n");
    console.printMessage("\r\t7 entries parsed ");
    console.printMessage("\r\t7 entries parsed\n");
    console.printMessage("\rProcessing game 1");
    console.printGameLine("\rLeaving out [%s] duplicate of #%.7ld:\n", "header", 1L);
    console.printMessage("\rProcessing game 2");
    console.printMessage("\n");  // ends the progress line
    console.putGameLines("0000001> A vs. B, E 2000 [ECO=C20]\n");
    console.drawProgress("Sorting the index: 3 of 10 (30%)");
    console.wipeProgress();
    console.printMessage("\n");  // an empty line of its own
    console.printMessage("\rFound 1 games in DB.PGN\n");
    console.setQuiet(false);
    return capture.text();
}

TEST(ConsoleQuiet, LeavesOutGameLinesAndProgressLinesOnly) {
    EXPECT_EQ(printRun(false),
              "Reducing file DB.PGN (592 bytes)...\n\r\t7 entries parsed \r\t7 entries parsed\n"
              "\rProcessing game 1\rLeaving out [header] duplicate of #0000001:\n"
              "\rProcessing game 2\n0000001> A vs. B, E 2000 [ECO=C20]\n"
              "\rSorting the index: 3 of 10 (30%)\r                                \r\n"
              "\rFound 1 games in DB.PGN\n");
    EXPECT_EQ(printRun(true),
              "Reducing file DB.PGN (592 bytes)...\n\r\t7 entries parsed\n\n"
              "\rFound 1 games in DB.PGN\n");
}

}  // namespace
}  // namespace gambix
