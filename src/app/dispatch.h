// The command front end: the command table, switch recognition and
// dispatch of one command line.
#pragma once

#include <string>
#include <vector>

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
    TEST = 100,
};

// The code of a switch or command word, matched whole and without regard
// to case (-B, Break and BREAK all select BREAK).
CommandCode commandCode(const std::string& switchText);

// Runs one command line; args[0] is the program's name, args[1] the switch.
void dispatchCommand(const std::string& workspace, const std::vector<std::string>& args);

// The whole program: workspace line, one command; returns the exit status.
int runProgram(int argc, char** argv);

}  // namespace gambix
