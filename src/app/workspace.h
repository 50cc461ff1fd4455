// The workspace: the directory into which archives are extracted.
#pragma once

#include <string>

namespace gambix {

// Determines the workspace and prints the line that names it. With TMP set
// (and not empty) it is TMP without a trailing '/': the directory part of
// the first free temporary name "TMP/vudivN.$$$" (the file is not made).
// Otherwise it is the current working directory, with a message saying so.
std::string findWorkspaceDirectory();

// The text of an elapsed time in seconds: "HH:MM:SS", hours unbounded.
std::string elapsedTimeText(long long seconds);

}  // namespace gambix
