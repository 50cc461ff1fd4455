/*
 * Checks when a progress line is drawn, redrawn and wiped, by comparing all the text the console
 * received. A fake clock stands still until a test moves it, so each time limit is tried one
 * millisecond before and exactly when it is reached. Progress calls do the drawing: moving the
 * clock alone prints nothing until the next advance or reach.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/support.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

// A terminal (or not) with a clock that moves only when the test moves it.
struct FakeScreen {
    std::int64_t now = 1000;
    ProgressSetting setting(bool terminal) {
        // The clock function holds a pointer to this FakeScreen, so the screen must outlive the
        // ProgressLine; the tests declare it first.
        return {terminal, [this] { return now; }};
    }
};

constexpr std::int64_t quiet = ProgressLine::quietMilliseconds;
constexpr std::int64_t redraw = ProgressLine::redrawMilliseconds;

TEST(ProgressLine, ShownAfterTheQuietTimeAtMostEveryRedrawAndWipedAtTheEnd) {
    testing::ConsoleCapture console;
    FakeScreen screen;
    {
        ProgressLine line(Console::instance(), "Sorting the index", 1000, screen.setting(true));
        line.advance(100);
        screen.now += quiet - 1;
        line.advance(100);
        EXPECT_EQ(console.text(), "") << "shown before the quiet time";
        screen.now += 1;
        line.advance(100);
        EXPECT_EQ(console.text(), "\rSorting the index: 300 of 1000 (30%)");
        // Progress reported too soon is counted but not drawn: the 500 appears only with the next
        // call after the interval.
        screen.now += redraw - 1;
        line.reach(500);
        EXPECT_EQ(console.text(), "\rSorting the index: 300 of 1000 (30%)") << "redrawn too soon";
        screen.now += 1;
        line.reach(400);  // never back
        // No time has passed since the redraw at 500, so 1000 is counted but stays off the screen.
        line.reach(1000);
        EXPECT_EQ(console.text(),
                  "\rSorting the index: 300 of 1000 (30%)\rSorting the index: 500 of 1000 (50%)");
    }
    // Leaving the block wipes the line: a carriage return, as many spaces as the 36 characters of
    // the last text, and a return to the first column.
    EXPECT_EQ(console.text(),
              "\rSorting the index: 300 of 1000 (30%)\rSorting the index: 500 of 1000 (50%)\r" +
                  std::string(36, ' ') + "\r");
    printMessage("next\n");
    EXPECT_TRUE(console.text().ends_with("\rnext\n"));
}

TEST(ProgressLine, NothingAtAllOffATerminalOrForAShortStep) {
    testing::ConsoleCapture console;
    FakeScreen screen;
    {
        ProgressLine line(Console::instance(), "Reading the games", 10, screen.setting(false));
        for (int i = 0; i < 10; ++i) {
            screen.now += quiet;
            line.advance(1);
        }
    }
    {
        ProgressLine line(Console::instance(), "Planning", 10, screen.setting(true));
        screen.now += quiet - 1;
        line.advance(10);
    }
    EXPECT_EQ(console.text(), "");
}

TEST(ProgressLine, StepsThatPrintGoUnlinedAndOtherTextWipesTheLineFirst) {
    testing::ConsoleCapture console;
    FakeScreen screen;
    // A total of 0 means unknown, so the line shows the bare count, without "of" or a percentage.
    ProgressLine line(Console::instance(), "Writing", 0, screen.setting(true));
    screen.now += quiet;
    printMessage("\r\tWriting entry 100...");
    line.advance(7);
    EXPECT_EQ(console.text(), "\r\tWriting entry 100...") << "drawn over a step's own message";
    // After the redraw interval the line may follow the step's message; it shows 8, since the 7
    // held back still counted.
    screen.now += redraw;
    line.advance(1);
    const std::string drawn = "\r\tWriting entry 100...\rWriting: 8";
    EXPECT_EQ(console.text(), drawn);
    printMessage("\r\tWriting entry 200...");
    EXPECT_EQ(console.text(), drawn + "\r          \r\r\tWriting entry 200...");
    // The message has already wiped the line, so ending it prints nothing more, and later progress
    // is ignored.
    line.end();
    line.advance(1);
    screen.now += redraw;
    line.advance(1);
    EXPECT_EQ(console.text(), drawn + "\r          \r\r\tWriting entry 200...")
        << "wiped twice or drawn after the end";
}

TEST(ProgressLine, CountsWorkDoneOnSeveralThreads) {
    testing::ConsoleCapture console;
    FakeScreen screen;
    ProgressLine line(Console::instance(), "Sorting", 4000, screen.setting(true));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&line] {
            for (int i = 0; i < 1000; ++i) line.advance(1);
        });
    }
    for (std::thread& thread : threads) thread.join();
    // The clock moves only after the joins, because it is a plain integer that advance may read on
    // the workers. Adding 0 then draws the total without changing it.
    screen.now += quiet;
    line.advance(0);
    EXPECT_EQ(console.text(), "\rSorting: 4000 of 4000 (100%)");
}

}  // namespace
}  // namespace gambix
