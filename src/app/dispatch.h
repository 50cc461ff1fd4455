// The command front end: switch recognition and dispatch of one command
// line through the command table.
#pragma once

#include <string>
#include <vector>

#include "app/command_table.h"
#include "support/support.h"

namespace gambix {

// The code of a switch or command word, matched whole and without regard
// to case (-B, Break and BREAK all select BREAK).
CommandCode commandCode(const std::string& switchText);

// Whether a command line names standard output ("-") as its command's
// output file.
bool writesToStandardOutput(const std::vector<std::string>& args);

// Runs one command line; args[0] is the program's name, args[1] the switch.
void dispatchCommand(const CommandContext& context, const std::vector<std::string>& args);

// The whole program: workspace line, one command; returns the exit status.
int runProgram(int argc, char** argv);

}  // namespace gambix
