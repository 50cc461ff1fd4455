// VALIDATE: every game of a database, a folder or an archive played under
// the full rules of chess, going on past bad games. Each bad game gets one
// line in the report:
//
//   FILE:LINE: game N (WHITE - BLACK): MOVE. TOKEN: REASON
//
// with the file as typed or found (a file of an archive as the archive's
// path, "/" and its path inside it), the file line of the first bad token,
// the game's number in its file, the move number with "." when White is
// to move and "..." when Black is, the token as written and why it cannot
// stand. A line of totals ends the report: "N games, N valid, N with
// errors.". The report goes to standard output, or to the report file
// (then the totals are also printed on standard output).
//
// Names and tokens keep the report one line per game: bytes below 0x20 and
// 0x7F are shown as '?', and a token longer than 100 bytes is shown as its
// first 100 bytes and "...".
//
// The run fails (exit status 1) when a game is bad or an input cannot be
// read; the reasons of failed system calls go to standard error.
#pragma once

#include <optional>
#include <string>

#include "support/support.h"

namespace gambix {

void validateCommand(const CommandContext& context, const std::string& databasePath,
                     const std::optional<std::string>& reportPath);

}  // namespace gambix
