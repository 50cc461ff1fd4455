/*
 * Takes the options that split a command's run into tasks out of the command line and records the
 * chosen role in a ClusterRun. The scan steps over the global options, which stay in args for
 * takeGlobalOptions to read afterwards, and ends at the first argument it does not know, normally
 * the command switch. An empty result means success; a string is the usage error to print.
 */
#include <cctype>
#include <string_view>

#include "app/cluster.h"

namespace gambix {

namespace {

struct ClusterOption {
    std::string_view name;
    bool taken = false;
};

// The global options of dispatch.cpp that take a value, stepped over here.
constexpr std::string_view valueOptions[] = {"--threads", "--memory"};

// How far an option named `name` reaches: 0 when args[at] is not it, 1 for
// "NAME=VALUE", 2 for "NAME VALUE".
std::size_t optionWidth(const std::vector<std::string>& args, std::size_t at,
                        std::string_view name) {
    // Only this copy is lowered for matching; optionValue reads args itself, so a path keeps its
    // case.
    const std::string text = toLower(args[at]);
    // A bare name at the end of the line has width 1 like "NAME=VALUE"; the caller tells them
    // apart by length.
    if (text == name) return at + 1 < args.size() ? 2 : 1;
    if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=') return 1;
    return 0;
}

std::string optionValue(const std::vector<std::string>& args, std::size_t at, std::size_t width,
                        std::string_view name) {
    if (width == 2) return args[at + 1];
    if (args[at].size() > name.size()) return args[at].substr(name.size() + 1);
    return {};
}

// A size of at least one byte: digits, then K, M or G (any case) or
// nothing.
std::optional<std::int64_t> parseTaskSize(const std::string& text) {
    std::int64_t n = 0;
    std::size_t at = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        if (n > (std::int64_t{1} << 40)) return std::nullopt;
        n = n * 10 + (text[at] - '0');
    }
    if (at == 0) return std::nullopt;
    // Exactly one character is left after the digits: "64K" gives 64 << 10 = 65536, while "64KB"
    // is refused below.
    if (at + 1 == text.size()) {
        const char unit = static_cast<char>(std::toupper(static_cast<unsigned char>(text[at])));
        if (unit == 'K') {
            n <<= 10;
        } else if (unit == 'M') {
            n <<= 20;
        } else if (unit == 'G') {
            n <<= 30;
        } else {
            return std::nullopt;
        }
    } else if (at != text.size()) {
        return std::nullopt;
    }
    if (n < 1) return std::nullopt;
    return n;
}

}  // namespace

std::optional<std::string> takeClusterOptions(std::vector<std::string>& args, ClusterRun& run) {
    constexpr std::string_view plan = "--plan", task = "--task", part = "--part", merge = "--merge";
    std::optional<std::string> values[4];
    constexpr std::string_view names[4] = {plan, task, part, merge};
    std::size_t at = 1;
    while (at < args.size()) {
        if (toLower(args[at]) == "--json") {
            ++at;
            continue;
        }
        bool stepped = false;
        // The value is skipped with its name, so it is not mistaken for the command switch and
        // options after it are still found.
        for (std::string_view name : valueOptions) {
            if (const std::size_t width = optionWidth(args, at, name); width > 0) {
                at += width;
                stepped = true;
                break;
            }
        }
        if (stepped) continue;
        std::size_t found = 4;
        std::size_t width = 0;
        for (std::size_t n = 0; n < 4 && found == 4; ++n) {
            width = optionWidth(args, at, names[n]);
            if (width > 0) found = n;
        }
        // A repeated option ends the scan and stays in args, as an unknown argument does.
        if (found == 4 || values[found]) break;
        values[found] = optionValue(args, at, width, names[found]);
        // Equal length means no '=' was typed, so "--plan" came last; "--plan=" passes here with
        // an empty value.
        if (width == 1 && args[at].size() == names[found].size())
            return std::string(names[found]) + " wants a value.";
        // at stays put, because the next argument moves into its place: "--plan 64M -s" becomes
        // "-s" at the same index.
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(at),
                   args.begin() + static_cast<std::ptrdiff_t>(at + width));
    }
    const int roles = (values[0] ? 1 : 0) + (values[1] ? 1 : 0) + (values[3] ? 1 : 0);
    if (roles > 1) return std::string("--plan, --task and --merge each run alone.");
    // This also refuses --part beside --plan or --merge, which the count of roles leaves out.
    if (values[1].has_value() != values[2].has_value())
        return std::string("--task and --part go together.");
    if (values[0]) {
        const std::optional<std::int64_t> bytes = parseTaskSize(*values[0]);
        if (!bytes) return std::string("--plan wants a size: a whole number of bytes, K, M or G.");
        run.role = ClusterRole::plan;
        run.planBytes = *bytes;
    } else if (values[1]) {
        run.role = ClusterRole::task;
        run.task = *values[1];
        run.part = *values[2];
    } else if (values[3]) {
        run.role = ClusterRole::merge;
        run.list = *values[3];
    }
    return std::nullopt;
}

// runProgram refuses a cluster role for a command that is not listed here.
bool isCarriedOnCluster(CommandCode code) {
    switch (code) {
        case CommandCode::STATS:
        case CommandCode::FILTER:
        case CommandCode::SETECO:
        case CommandCode::SETECOALL:
        case CommandCode::TEST:
        case CommandCode::VALIDATE:
            return true;
        default:
            return false;
    }
}

}  // namespace gambix
