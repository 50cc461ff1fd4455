// Running one command line as tasks on several machines: --plan cuts the
// run into tasks, --task runs one of them into a part file, --merge turns
// the parts into exactly what the run prints and writes on one machine.
//
// A task is an opaque line of text for the tools that carry the tasks to
// the machines. Every task and the merge run in the same working folder as
// the plan, so paths and the messages that show them stay as typed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "support/support.h"

namespace gambix {

enum class ClusterRole { none, plan, task, merge };

struct ClusterRun {
    ClusterRole role = ClusterRole::none;
    std::int64_t planBytes = 0;  // --plan's task size
    std::string task;            // --task's text
    std::string part;            // --part's path
    std::string list;            // --merge's list of parts
};

// Takes --plan BYTES, --task TEXT, --part PATH and --merge LISTFILE (also
// as NAME=VALUE, matched without regard to case) out of the options before
// the command switch, where they stand among the other global options,
// each at most once. The line that tells what is wrong (a usage error)
// when they do not go together or a value is not one.
std::optional<std::string> takeClusterOptions(std::vector<std::string>& args, ClusterRun& run);

// The commands whose runs can be cut into tasks.
bool isCarriedOnCluster(CommandCode code);

// Prints the tasks of a command line with enough arguments, one a line.
void planTasks(const std::vector<std::string>& args, std::int64_t bytes);

// Runs one task into its part file; the exit status of the task (not of
// the command: that goes into the part).
int runTask(const CommandContext& context, const std::vector<std::string>& args,
            const ClusterRun& run);

// Merges the parts named in the list file, printing and writing what the
// command line gives on one machine.
void runMerge(const CommandContext& context, const std::vector<std::string>& args,
              const ClusterRun& run);

}  // namespace gambix
