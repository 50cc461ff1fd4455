// The share of a run cut into tasks that this process has: as a task, the
// byte range of the database it reads and the part file its chunks' results
// go to; as the merge, the part files whose results stand in for reading
// the database. Set once by the front end before the command runs; the
// readers of the database ask for it by the path they open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/part_file.h"

namespace gambix {

struct TaskRange {
    std::string path;  // the database as the command opens it
    std::int64_t begin = 0;
    std::int64_t end = 0;
};

// A task: the range of `range.path` to read, and where its results go.
void setTaskRange(TaskRange range, PartWriter& part);
// No range from now on.
void clearTaskRange();
// The range to read when a reader opens path; nothing when it is no
// task's database.
const TaskRange* taskRangeFor(const std::string& path);
// The part file of the task (only with a range set); asking for it tells
// that the range was read (taskRangeRead).
PartWriter& taskPart();
bool taskRangeRead();

// The merge: the parts, in order, that give the results of reading path.
void setMergeParts(std::string path, std::vector<std::string> parts);
// The parts for path, handed out once (a second read of the database reads
// it); nothing for any other path.
std::optional<std::vector<std::string>> takeMergeParts(const std::string& path);

// How a reading of the database ended, as its part records it.
struct ReadEnd {
    bool failed = false;
    bool lineTooLong = false;
    std::optional<platform::Failure> failure;
};
std::string encodeReadEnd(const ReadEnd& end);
ReadEnd decodeReadEnd(const std::string& value);

}  // namespace gambix
