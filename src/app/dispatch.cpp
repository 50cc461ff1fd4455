#include "app/dispatch.h"

#include <optional>
#include <string_view>

#include "app/usage.h"
#include "app/workspace.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

CommandCode commandCode(const std::string& switchText) {
    const std::string text = toLower(switchText);
    // The long form every console program answers.
    if (text == "--help") return CommandCode::HELP;
    for (const CommandRow& row : commandTable()) {
        if (text == row.switchText || (row.word != nullptr && text == row.word)) return row.code;
    }
    return CommandCode::UNKNOWN;
}

bool writesToStandardOutput(const std::vector<std::string>& args) {
    if (args.size() < 2) return false;
    const CommandRow* row = findCommand(commandCode(args[1]));
    if (row == nullptr || row->outputArgument < 0) return false;
    const std::size_t at = 2 + static_cast<std::size_t>(row->outputArgument);
    return at < args.size() && isStandardOutputPath(args[at]);
}

void dispatchCommand(const CommandContext& context, const std::vector<std::string>& args) {
    Console& console = context.console;
    if (args.size() < 2) {
        showUsage();
        return;
    }
    const std::int64_t start = platform::secondsNow();
    const CommandRow* row = findCommand(commandCode(args[1]));
    if (row == nullptr) {
        console.printMessage("Unknown command type.\n");
        showUsage();
        console.markUsageError();
        return;
    }
    Arguments arguments(args.data() + 2, args.size() - 2);
    bool printElapsed = true;
    if (arguments.size() < row->minimumArguments) {
        console.markUsageError();
        if (row->help != nullptr) {
            row->help();
        } else {
            console.printMessage("Invalid test parameters.\n");
        }
        printElapsed = row->elapsedAfterHelp;
    } else {
        printElapsed = row->run(context, arguments, *row);
    }
    if (printElapsed) {
        const std::int64_t seconds = platform::secondsNow() - start;
        console.printMessage("Time elapsed: %s\n", elapsedTimeText(seconds).c_str());
    }
}

namespace {

constexpr std::string_view threadsOption = "--threads";

// Takes the global options that come before the command switch out of the
// arguments: --threads N (or --threads=N), which wins over GAMBIX_THREADS;
// without either the run uses every CPU it may run on. False, with the one
// line that says what is wanted, for a count that is not one.
bool takeGlobalOptions(std::vector<std::string>& args, Console& console) {
    std::optional<std::string> typed;
    const char* source = "GAMBIX_THREADS";
    std::size_t taken = 0;
    if (args.size() >= 2 && toLower(args[1]) == threadsOption) {
        typed = args.size() >= 3 ? args[2] : std::string();
        taken = args.size() >= 3 ? 2 : 1;
        source = "--threads";
    } else if (args.size() >= 2 && toLower(args[1]).starts_with("--threads=")) {
        typed = args[1].substr(threadsOption.size() + 1);
        taken = 1;
        source = "--threads";
    } else {
        typed = platform::environmentValue("GAMBIX_THREADS");
    }
    args.erase(args.begin() + 1, args.begin() + 1 + static_cast<std::ptrdiff_t>(taken));
    if (!typed) {
        setWorkerThreads(platform::usableProcessors());
        return true;
    }
    const std::optional<int> threads = parseThreadCount(*typed);
    if (!threads) {
        console.printMessage("%s wants a number of threads: a whole number, 1 or more.\n", source);
        console.markUsageError();
        return false;
    }
    setWorkerThreads(*threads);
    return true;
}

}  // namespace

int runProgram(int argc, char** argv) {
    platform::ignoreFileSizeLimitSignal();
    Console& console = Console::instance();
    std::vector<std::string> args(argv, argv + argc);
    if (!takeGlobalOptions(args, console)) {
        console.flush();
        return console.exitStatus();
    }
    // The version alone: no workspace line, no elapsed time.
    if (args.size() >= 2 && toLower(args[1]) == "--version") {
        console.printMessage("gambix %s\n", programVersion());
        console.flush();
        return console.exitStatus();
    }
    // A command whose output is standard output ("-") keeps it for the
    // games: every message, the workspace line first, goes to standard
    // error.
    if (writesToStandardOutput(args)) console.sendMessagesToStandardError();
    const CommandContext context{.workspace = findWorkspaceDirectory(), .console = console};
    // Sorts too large for the memory budget write their runs there.
    setSpillFolder(context.workspace);
    dispatchCommand(context, args);
    console.flush();
    return console.exitStatus();
}

}  // namespace gambix
