#include "app/dispatch.h"

#include <span>

#include "app/workspace.h"
#include "commands/eco/eco.h"
#include "commands/files/files.h"
#include "commands/filter/filter.h"
#include "commands/help/help.h"
#include "commands/indexing/indexing.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

namespace {

using Arguments = std::span<const std::string>;
using HelpRoutine = void (*)(const std::string& workspace, bool full);
// Runs a command with enough arguments; false when the command ended early
// and no elapsed time is to be printed.
using CommandRoutine = bool (*)(const std::string& workspace, Arguments args);

// Commands whose routines are still to come say so on a full command line
// (after the output file that their dispatch creates).
bool notAvailable() {
    printFailure("This command is not available yet.\n");
    return false;
}

struct CommandEntry {
    CommandCode code;
    const char* switchText;
    const char* word;  // nullptr: no command word
    std::size_t minimumArguments;
    HelpRoutine help;  // nullptr: "Invalid test parameters."
    bool elapsedAfterHelp;
    bool available;
    CommandRoutine run;
};

// Whether a command's routine exists; set from the command table below.
bool commandAvailable(CommandCode code);

bool runBreak(const std::string& workspace, Arguments a) {
    breakCommand(workspace, a[0], a[1], parseDecimal(a[2]));
    return true;
}

bool runJoin(const std::string& workspace, Arguments a, bool recurse) {
    BufferedOutputFile output(a[1]);
    if (!output.isOpen()) {
        printFailure("Could not open %s\n", a[1].c_str());
        return false;
    }
    if (!commandAvailable(recurse ? CommandCode::JOINRECURSE : CommandCode::JOIN))
        return notAvailable();
    output.startGameCount();
    JoinOptions options;
    options.recurse = recurse;
    if (a.size() > 2) {
        // Each file is filtered with the whole criteria text.
        options.filter = [criteria = a[2]](const std::string& ws, const std::string& path,
                                           BufferedOutputFile& out) {
            filterFile(ws, path, out, criteria, false);
        };
    }
    joinDirectory(workspace, a[0], output, options);
    countWrittenGames(workspace, output);
    output.close();
    return true;
}

bool runJoinFlat(const std::string& workspace, Arguments a) { return runJoin(workspace, a, false); }
bool runJoinRecurse(const std::string& workspace, Arguments a) {
    return runJoin(workspace, a, true);
}

bool runFilter(const std::string& workspace, Arguments a) {
    BufferedOutputFile output(a[1]);
    if (output.isOpen()) {
        if (!commandAvailable(CommandCode::FILTER)) return notAvailable();
        filterFile(workspace, a[0], output, a[2], true);
    } else {
        printFailure("Error opening %s\n", a[1].c_str());
    }
    output.close();
    return true;
}

bool runStats(const std::string& workspace, Arguments a) {
    statsCommand(workspace, a[0]);
    return true;
}

bool runIndex(const std::string& workspace, Arguments a) {
    std::optional<std::string> sorted;
    if (a.size() > 1) sorted = a[1];
    indexCommand(workspace, a[0], sorted);
    return true;
}

bool runReduce(const std::string& workspace, Arguments a) {
    reduceCommand(workspace, a[0], a[1]);
    return true;
}

bool runList(const std::string& workspace, Arguments a) {
    listCommand(workspace, a[0]);
    return true;
}

bool runSetEco(const std::string& workspace, Arguments a, bool classifyAll) {
    BufferedOutputFile output(a[1]);
    if (output.isOpen()) {
        if (!commandAvailable(classifyAll ? CommandCode::SETECOALL : CommandCode::SETECO))
            return notAvailable();
        setEcoCodes(workspace, a[0], output, a[2], classifyAll);
    } else {
        printFailure("Error opening %s\n", a[1].c_str());
    }
    output.close();
    return true;
}

bool runSetEcoMissing(const std::string& workspace, Arguments a) {
    return runSetEco(workspace, a, false);
}
bool runSetEcoAll(const std::string& workspace, Arguments a) {
    return runSetEco(workspace, a, true);
}

bool runTest(const std::string& workspace, Arguments a) {
    testMoveReplay(workspace, a[0], a[1]);
    return true;
}

bool runHelp(const std::string& workspace, Arguments) {
    showUsage(workspace);
    return false;
}

// The command table, in the order in which switches are matched.
constexpr CommandEntry commandTable[] = {
    {CommandCode::BREAK, "-b", "break", 3, breakHelp, true, true, runBreak},
    {CommandCode::JOIN, "-j", "join", 2, joinHelp, false, true, runJoinFlat},
    {CommandCode::JOINRECURSE, "-jr", "joinrecurse", 2, joinHelp, false, true, runJoinRecurse},
    {CommandCode::FILTER, "-f", "filter", 3, filterHelp, true, true, runFilter},
    {CommandCode::STATS, "-s", "stats", 1, statsHelp, true, true, runStats},
    {CommandCode::HELP, "-h", "help", 0, nullptr, false, true, runHelp},
    {CommandCode::INDEX, "-i", "index", 1, indexHelp, true, true, runIndex},
    {CommandCode::REDUCE, "-r", "reduce", 2, reduceHelp, true, true, runReduce},
    {CommandCode::REDUCEQUICK, "-rq", "reducequick", 2, reduceHelp, true, true, runReduce},
    {CommandCode::LIST, "-l", "list", 1, listHelp, true, true, runList},
    {CommandCode::SETECO, "-e", "seteco", 3, setEcoHelp, true, true, runSetEcoMissing},
    {CommandCode::SETECOALL, "-ea", "setecoall", 3, setEcoHelp, true, true, runSetEcoAll},
    {CommandCode::TEST, "-t", nullptr, 2, nullptr, true, true, runTest},
};

const CommandEntry* findEntry(CommandCode code) {
    for (const auto& entry : commandTable) {
        if (entry.code == code) return &entry;
    }
    return nullptr;
}

bool commandAvailable(CommandCode code) {
    const CommandEntry* entry = findEntry(code);
    return entry != nullptr && entry->available;
}

// JOIN, FILTER and SETECO create their output file before anything else.
bool createsOutputFile(CommandCode code) {
    switch (code) {
        case CommandCode::JOIN:
        case CommandCode::JOINRECURSE:
        case CommandCode::FILTER:
        case CommandCode::SETECO:
        case CommandCode::SETECOALL:
            return true;
        case CommandCode::UNKNOWN:
        case CommandCode::HELP:
        case CommandCode::BREAK:
        case CommandCode::INDEX:
        case CommandCode::STATS:
        case CommandCode::REDUCE:
        case CommandCode::REDUCEQUICK:
        case CommandCode::LIST:
        case CommandCode::TEST:
            return false;
    }
    return false;
}

std::string toLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

CommandCode commandCode(const std::string& switchText) {
    const std::string text = toLower(switchText);
    for (const auto& entry : commandTable) {
        if (text == entry.switchText || (entry.word != nullptr && text == entry.word))
            return entry.code;
    }
    return CommandCode::UNKNOWN;
}

void dispatchCommand(const std::string& workspace, const std::vector<std::string>& args) {
    Console& console = Console::instance();
    if (args.size() < 2) {
        showUsage(workspace);
        return;
    }
    const std::int64_t start = platform::secondsNow();
    const CommandCode code = commandCode(args[1]);
    const CommandEntry* entry = findEntry(code);
    if (entry == nullptr) {
        console.printMessage("Unknown command type.\n");
        showUsage(workspace);
        console.markUsageError();
        return;
    }
    Arguments arguments(args.data() + 2, args.size() - 2);
    bool printElapsed = true;
    if (arguments.size() < entry->minimumArguments) {
        console.markUsageError();
        if (entry->help != nullptr) {
            entry->help(workspace, true);
        } else {
            console.printMessage("Invalid test parameters.\n");
        }
        printElapsed = entry->elapsedAfterHelp;
    } else if (!entry->available && !createsOutputFile(code)) {
        printElapsed = notAvailable();
    } else {
        printElapsed = entry->run(workspace, arguments);
    }
    if (printElapsed) {
        const std::int64_t seconds = platform::secondsNow() - start;
        console.printMessage("Time elapsed: %s\n", elapsedTimeText(seconds).c_str());
    }
}

int runProgram(int argc, char** argv) {
    platform::ignoreFileSizeLimitSignal();
    Console& console = Console::instance();
    const std::string workspace = findWorkspaceDirectory();
    std::vector<std::string> args(argv, argv + argc);
    dispatchCommand(workspace, args);
    console.flush();
    return console.exitStatus();
}

}  // namespace gambix
