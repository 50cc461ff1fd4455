// The command table: one row per switch, which holds everything the front
// end knows about a command (its switch and word, its line on the usage
// screen, how many arguments it needs, its help page, whether it exists
// yet and whether it creates its output file first), so that recognition,
// dispatch, help and the usage screen cannot drift apart.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "support/support.h"

namespace gambix {

enum class CommandCode {
    UNKNOWN = 0,
    HELP = 1,
    JOIN = 2,
    JOINRECURSE = 3,
    FILTER = 4,
    BREAK = 5,
    INDEX = 6,
    STATS = 7,
    REDUCE = 8,
    REDUCEQUICK = 9,
    LIST = 10,
    SETECO = 11,
    SETECOALL = 12,
    VALIDATE = 13,
    TEST = 100,
};

struct CommandRow;
using Arguments = std::span<const std::string>;
// Prints a command's full help page.
using HelpRoutine = void (*)();
// Runs a command with enough arguments; false when the command ended early
// and no elapsed time is to be printed.
using CommandRoutine = bool (*)(const CommandContext& context, Arguments args,
                                const CommandRow& row);

struct CommandRow {
    CommandCode code = CommandCode::UNKNOWN;
    const char* switchText = "";
    const char* word = nullptr;       // nullptr: the switch alone selects it
    const char* usageLine = nullptr;  // its entry on the usage screen; nullptr: not listed
    std::size_t minimumArguments = 0;
    HelpRoutine help = nullptr;    // nullptr: "Invalid test parameters." on too few arguments
    bool elapsedAfterHelp = true;  // the elapsed time follows the help page
    // The argument (from 0) that names the command's output file, which may
    // be "-" for standard output; -1 for a command without one.
    int outputArgument = -1;
    CommandRoutine run = nullptr;
};

// Every command, in the order of the usage screen.
std::span<const CommandRow> commandTable();

// The row of a command; nullptr for UNKNOWN.
const CommandRow* findCommand(CommandCode code);

}  // namespace gambix
