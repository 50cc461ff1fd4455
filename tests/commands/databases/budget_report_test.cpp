/*
 * Checks the message and exit status that reportBudgetTooSmall gives under a small memory budget.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "commands/databases/databases.h"
#include "support/support.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

TEST(BudgetTooSmall, NamesTheRunsBudgetAndFailsTheRun) {
    testing::ConsoleCapture console;
    // 3 << 20 is 3145728 bytes, shown as 3M.
    setMemoryBudget(std::int64_t{3} << 20);
    reportBudgetTooSmall();
    // The budget outlives this test, so the default is put back.
    setMemoryBudget(defaultMemoryBudget);
    EXPECT_EQ(console.text(), "Error: the memory budget 3M is too small for this database.\n");
    EXPECT_EQ(console.exitStatus(), 1);
}

}  // namespace
}  // namespace gambix
