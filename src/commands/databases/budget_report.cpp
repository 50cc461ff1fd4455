/*
 * Reports a memory budget too small for the database, quoting the budget in force.
 */
#include "commands/databases/databases.h"
#include "support/support.h"

namespace gambix {

void reportBudgetTooSmall() {
    printFailure("Error: the memory budget %s is too small for this database.\n",
                 memorySizeText(memoryBudget()).c_str());
}

}  // namespace gambix
