#include "app/dispatch.h"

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

int runProgram(int argc, char** argv) {
    platform::ignoreFileSizeLimitSignal();
    Console& console = Console::instance();
    // The version alone: no workspace line, no elapsed time.
    if (argc >= 2 && toLower(argv[1]) == "--version") {
        console.printMessage("gambix %s\n", programVersion());
        console.flush();
        return console.exitStatus();
    }
    const CommandContext context{.workspace = findWorkspaceDirectory(), .console = console};
    std::vector<std::string> args(argv, argv + argc);
    dispatchCommand(context, args);
    console.flush();
    return console.exitStatus();
}

}  // namespace gambix
