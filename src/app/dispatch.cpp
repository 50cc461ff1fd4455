#include "app/dispatch.h"

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "app/cluster.h"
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

// A global option: typed before the command switch, as "NAME VALUE" or
// "NAME=VALUE", at most once; without it the variable is read. check
// takes the value as typed and sets it for the run (false when it is not
// one); fallback sets the run's value when neither is there.
struct GlobalOption {
    std::string_view name;
    const char* variable;
    const char* wanted;  // what the usage error line says after the name
    bool (*check)(const std::string& typed);
    void (*fallback)();
};

bool takeThreads(const std::string& typed) {
    const std::optional<int> threads = parseThreadCount(typed);
    if (threads) setWorkerThreads(*threads);
    return threads.has_value();
}

bool takeMemory(const std::string& typed) {
    const std::optional<std::int64_t> bytes = parseMemorySize(typed);
    if (bytes) setMemoryBudget(*bytes);
    return bytes.has_value();
}

constexpr GlobalOption globalOptions[] = {
    {"--threads", "GAMBIX_THREADS", "wants a number of threads: a whole number, 1 or more.",
     takeThreads, [] { setWorkerThreads(platform::usableProcessors()); }},
    {"--memory", "GAMBIX_MEMORY", "wants a size: a whole number of bytes, K, M or G, 1M or more.",
     takeMemory, [] { setMemoryBudget(defaultMemoryBudget); }},
};

constexpr std::size_t globalOptionCount = std::size(globalOptions);

// The one global option without a value: the commands that have a JSON
// form write it.
constexpr std::string_view jsonOption = "--json";

bool hasJsonForm(CommandCode code) {
    return code == CommandCode::STATS || code == CommandCode::LIST || code == CommandCode::VALIDATE;
}

// The option an argument names ("--threads" or "--threads=..."), or
// nothing.
const GlobalOption* namedOption(const std::string& argument) {
    const std::string text = toLower(argument);
    for (const GlobalOption& option : globalOptions) {
        if (text == option.name) return &option;
        if (text.size() > option.name.size() && text.starts_with(option.name) &&
            text[option.name.size()] == '=')
            return &option;
    }
    return nullptr;
}

// Takes the global options that come before the command switch out of the
// arguments, in any order, each at most once (a second one is left where
// it is, for the command switch): the option wins over its variable.
// False, with the one line that says what is wanted, for a value that is
// not one.
bool takeGlobalOptions(std::vector<std::string>& args, Console& console) {
    std::optional<std::string> typed[globalOptionCount];
    std::size_t at = 1;
    bool json = false;
    while (at < args.size()) {
        if (!json && toLower(args[at]) == jsonOption) {
            json = true;
            setJsonOutput(true);
            ++at;
            continue;
        }
        const GlobalOption* option = namedOption(args[at]);
        if (option == nullptr) break;
        const auto index = static_cast<std::size_t>(option - globalOptions);
        if (typed[index]) break;
        std::size_t taken = 1;
        if (args[at].size() > option->name.size()) {
            typed[index] = args[at].substr(option->name.size() + 1);
        } else {
            typed[index] = at + 1 < args.size() ? args[at + 1] : std::string();
            taken = at + 1 < args.size() ? 2 : 1;
        }
        if (!option->check(*typed[index])) {
            console.printMessage("%s %s\n", std::string(option->name).c_str(), option->wanted);
            console.markUsageError();
            return false;
        }
        at += taken;
    }
    args.erase(args.begin() + 1, args.begin() + static_cast<std::ptrdiff_t>(at));
    for (std::size_t index = 0; index < globalOptionCount; ++index) {
        if (typed[index]) continue;
        const GlobalOption& option = globalOptions[index];
        const std::optional<std::string> value = platform::environmentValue(option.variable);
        if (!value) {
            option.fallback();
        } else if (!option.check(*value)) {
            console.printMessage("%s %s\n", option.variable, option.wanted);
            console.markUsageError();
            return false;
        }
    }
    return true;
}

}  // namespace

int runProgram(int argc, char** argv) {
    platform::ignoreFileSizeLimitSignal();
    std::vector<std::string> args(argv, argv + argc);
    ClusterRun cluster;
    const std::optional<std::string> clusterError = takeClusterOptions(args, cluster);
    Console& console = Console::instance();
    if (clusterError) {
        console.printMessage("%s\n", clusterError->c_str());
        console.markUsageError();
        console.flush();
        return console.exitStatus();
    }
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
    if (jsonOutput() && (args.size() < 2 || !hasJsonForm(commandCode(args[1])))) {
        console.printMessage(
            "--json is for the commands that have a JSON form: STATS, LIST and "
            "VALIDATE.\n");
        console.markUsageError();
        console.flush();
        return console.exitStatus();
    }
    if (cluster.role != ClusterRole::none) {
        const CommandCode code = args.size() >= 2 ? commandCode(args[1]) : CommandCode::UNKNOWN;
        if (!isCarriedOnCluster(code)) {
            console.printMessage(
                "--plan, --task and --merge are for the commands carried on a cluster: STATS, "
                "FILTER, SETECO, SETECOALL, -t and VALIDATE.\n");
            console.markUsageError();
            console.flush();
            return console.exitStatus();
        }
        // A command line short of arguments plans no task: it runs, and shows
        // its help page, as it would without --plan.
        const CommandRow* row = findCommand(code);
        if (args.size() - 2 < row->minimumArguments) cluster.role = ClusterRole::none;
    }
    if (cluster.role == ClusterRole::plan) {
        planTasks(args, cluster.planBytes);
        console.flush();
        return console.exitStatus();
    }
    // A command whose output is standard output ("-") keeps it for the
    // games, and JSON keeps it for its objects: every message, the
    // workspace line first, goes to standard error.
    if (writesToStandardOutput(args) || jsonOutput()) console.sendMessagesToStandardError();
    // A task prints nothing of its own: its workspace line is the merge's.
    std::string workspaceLine;
    if (cluster.role == ClusterRole::task) console.captureInto(&workspaceLine);
    const CommandContext context{.workspace = findWorkspaceDirectory(), .console = console};
    if (cluster.role == ClusterRole::task) console.captureInto(nullptr);
    // Sorts too large for the memory budget write their runs there.
    setSpillFolder(context.workspace);
    switch (cluster.role) {
        case ClusterRole::none:
        case ClusterRole::plan:
            dispatchCommand(context, args);
            break;
        case ClusterRole::task: {
            const int status = runTask(context, args, cluster);
            console.flush();
            return status;
        }
        case ClusterRole::merge:
            runMerge(context, args, cluster);
            break;
    }
    console.flush();
    return console.exitStatus();
}

}  // namespace gambix
