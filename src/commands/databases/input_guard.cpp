// A command never writes over a file it reads: an output that is the
// database, its index, or a file a criterion or the ECO classification
// reads would be emptied before it is read.
#include "commands/databases/databases.h"
#include "index/index.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

std::vector<std::string> databaseInputs(const std::string& databasePath) {
    return {databasePath, indexPathToOpen(databasePath)};
}

bool outputIsAnInput(const std::string& outputPath, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        if (!platform::sameFile(outputPath, input)) continue;
        printFailure("Error: %s is an input of this command.\n", toUpper(outputPath).c_str());
        return true;
    }
    return false;
}

}  // namespace gambix
