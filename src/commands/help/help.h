// The help pages: one fixed page per command, shown when its command line
// is too short (and by FILTER for criteria it does not know).
#pragma once

namespace gambix {

void breakHelp();
void joinHelp();
void indexHelp();
void listHelp();
void filterHelp();
void reduceHelp();
void statsHelp();
void setEcoHelp();
void validateHelp();

}  // namespace gambix
