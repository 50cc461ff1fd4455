/*
 * One process-wide record holds this process's task range or merge parts, and readers look them up
 * by path. The record has no lock, so it must be set before other threads use it. The last two
 * functions turn the end of a reading into bytes for a part and back.
 */
#include "support/task_part.h"

#include <set>

namespace gambix {

namespace {

struct TaskShare {
    std::optional<TaskRange> range;
    PartWriter* part = nullptr;
    bool rangeRead = false;
    std::string mergePath;
    std::optional<std::vector<std::string>> mergeParts;
};

TaskShare& share() {
    static TaskShare state;
    return state;
}

// A failure's operation is a static text; one read back from a part is
// kept here for the rest of the run.
const char* keptOperation(const std::string& operation) {
    // The Failure keeps only a pointer to this text. Elements of a std::set do not move when
    // others are inserted, so the pointer stays valid.
    static std::set<std::string> kept;
    return kept.insert(operation).first->c_str();
}

}  // namespace

void setTaskRange(TaskRange range, PartWriter& part) {
    share().range = std::move(range);
    share().part = &part;
}

// rangeRead is left alone, so taskRangeRead still answers for the range after it is cleared.
void clearTaskRange() {
    share().range.reset();
    share().part = nullptr;
}

const TaskRange* taskRangeFor(const std::string& path) {
    const std::optional<TaskRange>& range = share().range;
    // The paths are compared as plain strings: "./a.pgn" does not match "a.pgn".
    return range && range->path == path ? &*range : nullptr;
}

PartWriter& taskPart() {
    share().rangeRead = true;
    return *share().part;
}

bool taskRangeRead() { return share().rangeRead; }

void setMergeParts(std::string path, std::vector<std::string> parts) {
    share().mergePath = std::move(path);
    share().mergeParts = std::move(parts);
}

std::optional<std::vector<std::string>> takeMergeParts(const std::string& path) {
    if (!share().mergeParts || share().mergePath != path) return std::nullopt;
    std::optional<std::vector<std::string>> parts = std::move(share().mergeParts);
    // A moved-from optional still counts as set; without the reset a second call would hand out
    // the moved-from vector.
    share().mergeParts.reset();
    return parts;
}

std::string encodeReadEnd(const ReadEnd& end) {
    PartEncoder out;
    out.number(end.failed ? 1 : 0).number(end.lineTooLong ? 1 : 0);
    // This flag tells decodeReadEnd whether four more fields follow; both functions must keep the
    // same field order.
    out.number(end.failure ? 1 : 0);
    if (end.failure) {
        out.number(end.failure->error)
            .text(end.failure->operation)
            .text(end.failure->path)
            .text(end.failure->reason);
    }
    return out.bytes();
}

ReadEnd decodeReadEnd(const std::string& value) {
    PartDecoder in(value);
    ReadEnd end;
    end.failed = in.number() != 0;
    end.lineTooLong = in.number() != 0;
    if (in.number() != 0) {
        platform::Failure failure;
        failure.error = static_cast<int>(in.number());
        failure.operation = keptOperation(in.text());
        failure.path = in.text();
        failure.reason = in.text();
        end.failure = std::move(failure);
    }
    return end;
}

}  // namespace gambix
