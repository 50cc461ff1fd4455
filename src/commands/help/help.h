// The help pages: one fixed page per command, shown when its command line
// is too short (and by FILTER for criteria it does not know).
#pragma once

#include <string>

namespace gambix {

void breakHelp(const std::string& workspace);
void joinHelp(const std::string& workspace);
void indexHelp(const std::string& workspace);
void listHelp(const std::string& workspace);
void filterHelp(const std::string& workspace);
void reduceHelp(const std::string& workspace);
void statsHelp(const std::string& workspace);
void setEcoHelp(const std::string& workspace);

}  // namespace gambix
