// The usage screen: the banner, then the usage line of every command that
// the command table lists on it.
#pragma once

namespace gambix {

void showUsage();

// The program's version, as the banner and --version show it.
const char* programVersion();

}  // namespace gambix
