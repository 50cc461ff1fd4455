/*
 * Turns a task into its one-line text and back, and an input's identity into a part record and
 * back. planTasks prints the lines and runTask parses them, so writer and parser must change
 * together, as must the two identity routines.
 */
#include "app/cluster_task_text.h"

#include <charconv>
#include <sstream>

#include "platform/platform.h"

namespace gambix {

std::optional<InputIdentity> identityOf(const std::string& path) {
    if (path == "-") return std::nullopt;
    const auto status = platform::fileStatus(path);
    // A path that cannot be examined counts the same as a directory: no identity.
    if (!status || status->isDirectory) return std::nullopt;
    return InputIdentity{status->size, status->modifiedNanoseconds};
}

// The line carries no newline; planTasks adds it. Bytes 0 to 4096 of a 10000-byte file start
// "range 0 4096 10000".
std::string taskTextLine(const TaskText& task) {
    std::string line = task.whole
                           ? "whole"
                           : "range " + std::to_string(task.begin) + " " + std::to_string(task.end);
    if (task.input) {
        line += " " + std::to_string(task.input->size) + " " + std::to_string(task.input->modified);
    } else {
        line += " -";
    }
    return line;
}

std::optional<TaskText> parseTaskText(const std::string& text) {
    std::istringstream in(text);
    std::string kind;
    TaskText task;
    if (!(in >> kind)) return std::nullopt;
    if (kind == "range") {
        task.whole = false;
        // An empty range (begin equal to end) is accepted.
        if (!(in >> task.begin >> task.end) || task.begin < 0 || task.end < task.begin)
            return std::nullopt;
    } else if (kind != "whole") {
        return std::nullopt;
    }
    // Read as text first, since "-" may stand in place of the number.
    std::string size;
    if (!(in >> size)) return std::nullopt;
    if (size != "-") {
        InputIdentity input;
        const auto [end, error] =
            std::from_chars(size.data(), size.data() + size.size(), input.size);
        // The whole token must be digits, so "12x" is refused.
        if (error != std::errc() || end != size.data() + size.size()) return std::nullopt;
        if (!(in >> input.modified)) return std::nullopt;
        task.input = input;
    } else if (!task.whole) {
        return std::nullopt;
    }
    // Anything left over is refused, including letters stuck to the time just read.
    std::string rest;
    if (in >> rest) return std::nullopt;
    return task;
}

std::string encodeIdentity(const std::optional<InputIdentity>& input) {
    PartEncoder out;
    // Three numbers are written even without an input, so the record keeps one shape.
    out.number(input ? 1 : 0).number(input ? input->size : 0).number(input ? input->modified : 0);
    return out.bytes();
}

std::optional<InputIdentity> decodeIdentity(const std::string& value) {
    PartDecoder in(value);
    const bool there = in.number() != 0;
    // Braces fix the reading order, size before modified, to match encodeIdentity.
    InputIdentity input{in.number(), in.number()};
    if (!there) return std::nullopt;
    return input;
}

}  // namespace gambix
