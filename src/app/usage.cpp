#include <string>
#include <string_view>

#include "commands/help/help.h"
#include "support/support.h"

#ifndef GAMBIX_VERSION
#define GAMBIX_VERSION "0"
#endif

namespace gambix {

namespace {

constexpr std::size_t bannerWidth = 60;

// One line of the banner: a bar, the text padded to the frame, a bar.
void printBannerLine(std::string_view text) {
    std::string line = "|";
    line.append(text.substr(0, bannerWidth));
    line.append(bannerWidth - std::min(text.size(), bannerWidth), ' ');
    line.append("|\n");
    Console::instance().putText(line);
}

}  // namespace

void showUsage(const std::string& workspace) {
    Console& console = Console::instance();
    const char* border = "+------------------------------------------------------------+\n";
    console.putText(border);
    printBannerLine(" gambix: keeper of PGN chess game databases");
    printBannerLine(std::string(" Version ") + GAMBIX_VERSION);
    printBannerLine(" Please report problems on the gambix issue tracker.");
    printBannerLine("");
    console.putText(border);
    console.putText("Usage:\n\tgambix [command=-b|-j|-i|-l|-f|-r|-s|-e] [options...]\n\n");
    console.putText("        Command\tDescription\n");
    console.putText("-------------------------------------------------------------\n");
    breakHelp(workspace, false);
    joinHelp(workspace, false);
    indexHelp(workspace, false);
    listHelp(workspace, false);
    filterHelp(workspace, false);
    reduceHelp(workspace, false);
    statsHelp(workspace, false);
    setEcoHelp(workspace, false);
    console.putText(
        "\n   To get help on specific commands, type gambix [-b|-j|-i|-l|-f|-r|-s|-e]\n");
}

}  // namespace gambix
