/*
 * Picks a directory from the environment, falling back to the current one, and reports the choice
 * through printMessage; separately, it formats durations. The two functions share no state.
 */
#include "app/workspace.h"

#include <cstdio>

#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

std::string findWorkspaceDirectory() {
    // TMP first, then TMPDIR, the name POSIX systems set; an empty value
    // counts as none.
    auto tmp = platform::environmentValue("TMP");
    if (!tmp || tmp->empty()) tmp = platform::environmentValue("TMPDIR");
    if (tmp && !tmp->empty()) {
        std::string base = *tmp;
        if (base.back() != platform::pathSeparator) base.push_back(platform::pathSeparator);
        std::string name;
        // Has no upper bound: it ends at the first number whose name has no file status.
        for (unsigned long n = 0;; ++n) {
            name = base + "vudiv" + std::to_string(n) + ".$$$";
            if (!platform::fileStatus(name)) break;
        }
        std::string workspace = name.substr(0, name.rfind(platform::pathSeparator));
        // With TMP set to "/", the name is "/vudiv0.$$$" and the cut at its last separator leaves
        // nothing, so the root is put back.
        if (workspace.empty()) workspace.assign(1, platform::pathSeparator);
        printMessage("Temporary directory is set to: %s\n", workspace.c_str());
        return workspace;
    }
    // A working directory that cannot be named is shown as nothing.
    std::string workspace = platform::currentDirectory().value_or("");
    printMessage("Error obtaining temporary directory.\nWill use current working directory %s\n",
                 workspace.c_str());
    return workspace;
}

std::string elapsedTimeText(long long seconds) {
    long long hours = seconds / 3600;
    // Whole minutes less those already counted as hours: 3725 seconds give 62 - 60 = 2, hence
    // "01:02:05".
    long long minutes = seconds / 60 - hours * 60;
    char text[64];
    std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld", hours, minutes, seconds % 60);
    return text;
}

}  // namespace gambix
