/*
 * Builds the help screen as text and sends it to the shared Console from top to bottom in one call
 * of showUsage. The command table drives the variable parts: a row with a usage line appears both
 * in the bar-joined switch list and in the description list, while a row whose usage line is null
 * appears in neither. The banner, the option notes and the version are fixed at build time.
 */
#include "app/usage.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "app/command_table.h"
#include "support/support.h"

#ifndef GAMBIX_VERSION
#define GAMBIX_VERSION "0"
#endif

namespace gambix {

namespace {

// Equals the run of dashes in showUsage's border; change both together, or the right-hand bars no
// longer line up with the corners.
constexpr std::size_t bannerWidth = 60;

// One line of the banner: a bar, the text padded to the frame, a bar.
void printBannerLine(std::string_view text) {
    std::string line = "|";
    line.append(text.substr(0, bannerWidth));
    // The min keeps the unsigned subtraction from wrapping: a text of 70 characters, cut to 60
    // above, gets 60 - 60 = 0 spaces, while " Version 0" gets 60 - 10 = 50.
    line.append(bannerWidth - std::min(text.size(), bannerWidth), ' ');
    line.append("|\n");
    Console::instance().putText(line);
}

// The listed switches joined by bars: "-b|-j|-i".
std::string listedSwitches() {
    std::string text;
    for (const CommandRow& row : commandTable()) {
        if (row.usageLine == nullptr) continue;
        if (!text.empty()) text += '|';
        text += row.switchText;
    }
    return text;
}

}  // namespace

const char* programVersion() { return GAMBIX_VERSION; }

void showUsage() {
    Console& console = Console::instance();
    const char* border = "+------------------------------------------------------------+\n";
    console.putText(border);
    printBannerLine(" gambix: keeper of PGN chess game databases");
    printBannerLine(std::string(" Version ") + GAMBIX_VERSION);
    printBannerLine(" Please report problems on the gambix issue tracker.");
    printBannerLine("");
    console.putText(border);
    const std::string switches = listedSwitches();
    console.putText("Usage:\n\tgambix [--threads N] [--memory SIZE] [--json] [command=" + switches +
                    "] [options...]\n\n");
    console.putText("        Command\tDescription\n");
    console.putText("-------------------------------------------------------------\n");
    for (const CommandRow& row : commandTable()) {
        // Tested before the row is joined into a string, since appending a null character pointer
        // is undefined.
        if (row.usageLine == nullptr) continue;
        console.putText(std::string("   ") + row.switchText + "   " + row.usageLine + "\n");
    }
    console.putText("\n   To get help on specific commands, type gambix [" + switches + "]\n");
    console.putText(
        "   --threads N runs the command on N threads (also GAMBIX_THREADS=N);\n"
        "   by default on every CPU the run may use\n"
        "   --memory SIZE lets INDEX and REDUCE hold about SIZE bytes (K, M or G;\n"
        "   also GAMBIX_MEMORY=SIZE), 1G by default; beyond it they sort in runs\n"
        "   written to the temporary directory\n"
        "   --json makes STATS, LIST and VALIDATE write JSON objects, one a line,\n"
        "   with every message on standard error\n"
        "   --plan BYTES, --task TEXT --part PATH and --merge LISTFILE run STATS,\n"
        "   FILTER, SETECO, SETECOALL, -t and VALIDATE as tasks on a cluster: the\n"
        "   plan prints the tasks, each task writes a part, the merge prints and\n"
        "   writes what the command gives on one machine\n");
}

}  // namespace gambix
