// The commands built on the index beside a database: INDEX, LIST, REDUCE
// and REDUCEQUICK.
#pragma once

#include <optional>
#include <string>

#include "support/support.h"

namespace gambix {

void indexCommand(const DatabasePath& path, const std::optional<std::string>& sortedOutputPath);

void listCommand(const CommandContext& context, const DatabasePath& path);

// Messages name the input as inputName picks until an index build, then
// upper-cased (INDEX passes it upper-cased from the start).
void reduceCommand(const DatabasePath& input, const std::string& outputPath,
                   PathName inputName = PathName::named);

}  // namespace gambix
