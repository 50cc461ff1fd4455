// The text of one task, as --plan prints it and --task takes it back, and
// what a task saw of its database.
//
//   whole IDENTITY              the command line as it is
//   range BEGIN END IDENTITY    the games of the bytes [BEGIN, END)
//
// IDENTITY is "SIZE MTIME" (bytes, nanoseconds) of the database when the
// plan looked at it, or "-" when it was no file that could be examined.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "support/support.h"

namespace gambix {

struct InputIdentity {
    std::int64_t size = 0;
    std::int64_t modified = 0;
    bool operator==(const InputIdentity&) const = default;
};

struct TaskText {
    bool whole = true;
    std::int64_t begin = 0;
    std::int64_t end = 0;
    std::optional<InputIdentity> input;
};

// The identity of a regular file; nothing for anything else.
std::optional<InputIdentity> identityOf(const std::string& path);

std::string taskTextLine(const TaskText& task);
std::optional<TaskText> parseTaskText(const std::string& text);

// The database path of a carried command line (its first argument).
inline const std::string& databaseArgument(const std::vector<std::string>& args) { return args[2]; }

// Part records that carry an identity.
std::string encodeIdentity(const std::optional<InputIdentity>& input);
std::optional<InputIdentity> decodeIdentity(const std::string& value);

}  // namespace gambix
