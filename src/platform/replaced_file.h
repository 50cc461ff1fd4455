// The system's side of an output written under a temporary name and put in
// place of its file at the end: which file a path leads to, and the mode
// bits the new file takes over from the old one.
#pragma once

#include <optional>
#include <string>

#include "platform/failure.h"

namespace gambix::platform {

// The file an output path leads to when it is a regular file or names
// nothing yet: the path itself, or with symbolic links followed one by one
// (a relative target read from the link's folder) the name of the regular
// file at the end, or the name a dangling link's chain ends in. Nothing for
// anything else, which an output is written into directly: a folder, a
// FIFO, a device, a link loop, a path that cannot be examined, a file this
// process may not write, or the very file standard output or standard
// error writes to (/dev/stdout sent into a file), which a new file in its
// place would part from those messages.
std::optional<std::string> replaceableFile(const std::string& path);

// True for the failure of an OutputFile::createNew or a makeFreshDirectory
// whose name was taken.
bool nameTaken(const Failure& failure);

// Gives `to` the twelve mode bits (permissions, set-id and sticky bits) of
// the file `from` names, when there is one (nothing to do otherwise).
Done copyModeBits(const std::string& from, const std::string& to);

}  // namespace gambix::platform
