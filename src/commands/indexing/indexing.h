// The commands built on the index beside a database: INDEX, LIST, REDUCE
// and REDUCEQUICK.
#pragma once

#include <optional>
#include <string>

#include "support/support.h"

namespace gambix {

void indexCommand(const std::string& path, const std::optional<std::string>& sortedOutputPath);

void listCommand(const CommandContext& context, const std::string& path);

void reduceCommand(const std::string& inputPath, const std::string& outputPath);
// The same, with the input path shown in messages as shownInputPath until
// an index build upper-cases it (INDEX passes it upper-cased already).
void reduceCommand(const std::string& inputPath, const std::string& shownInputPath,
                   const std::string& outputPath);

}  // namespace gambix
