// The help texts: the usage screen and one full page per command. Each text
// is fixed; a help routine called with full false prints the command's
// one-line entry of the usage screen instead of its page.
#pragma once

#include <string>

namespace gambix {

void showUsage(const std::string& workspace);

void breakHelp(const std::string& workspace, bool full);
void joinHelp(const std::string& workspace, bool full);
void indexHelp(const std::string& workspace, bool full);
void listHelp(const std::string& workspace, bool full);
void filterHelp(const std::string& workspace, bool full);
void reduceHelp(const std::string& workspace, bool full);
void statsHelp(const std::string& workspace, bool full);
void setEcoHelp(const std::string& workspace, bool full);

}  // namespace gambix
