/*
 * Appended bytes gather in a buffer of at most 4 MiB, go to disk whenever it fills, and can be
 * read back by offset once finishWriting has swapped the output handle for an input one. The calls
 * must come in the order create, append, finishWriting, readAt. A failed write does not interrupt
 * the appending: it stays in failure_, later writes are skipped, and finishWriting returns it. A
 * SpillReader holds only a reference to its file, which must outlive it, and keeps its own buffer
 * and offset, so several readers can share one file.
 */
#include "support/spill_file.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "support/memory_budget.h"

namespace gambix {

namespace {
constexpr std::size_t writeBufferBytes = std::size_t{4} << 20;
// A run's buffer starts at this and takes the whole writeBufferBytes once
// the run outgrows it: most runs of a small sort are a few KiB, and asking
// each for 4 MiB made the sanitizer build map and unmap thousands of them
// (the random REDUCE plan test: 34 s, 28 of them in the system).
constexpr std::size_t firstBufferBytes = std::size_t{64} << 10;

// The process id keeps running processes apart and the atomic counter keeps threads apart: process
// 812 makes gambix-run.812-0.tmp, then gambix-run.812-1.tmp.
std::string nextSpillPath() {
    static std::atomic<long> made{0};
    std::string folder = spillFolder();
    if (folder.empty() || folder.back() != platform::pathSeparator)
        folder.push_back(platform::pathSeparator);
    return folder + "gambix-run." + std::to_string(platform::processId()) + "-" +
           std::to_string(made++) + ".tmp";
}
}  // namespace

SpillFile::~SpillFile() { remove(); }

void SpillFile::remove() {
    if (!path_.registered()) return;
    (void)out_.close();
    // Both handles are closed before the removal, since some systems refuse to remove an open
    // file.
    in_.close();
    (void)platform::removeFile(path_.path());
    // Forgotten last, so the path stays registered until the removal has been tried.
    path_.forget();
}

platform::Done SpillFile::create() {
    remove();
    size_ = 0;
    failure_.reset();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = nextSpillPath();
        path_ = platform::TemporaryPath::create(path, [&] { return out_.createNew(path).ok(); });
        if (path_.registered()) return {};
        // Another process may have left a file of that name; try the next.
        if (!out_.failure() || !platform::nameTaken(*out_.failure())) break;
    }
    if (out_.failure()) return *out_.failure();
    return platform::reasonFailure("", "create", spillFolder());
}

void SpillFile::append(const void* data, std::size_t n) {
    size_ += static_cast<std::int64_t>(n);
    const char* bytes = static_cast<const char*>(data);
    while (n > 0) {
        // A full buffer is flushed in the same pass, so room is never 0 here and the loop always
        // advances.
        const std::size_t room = writeBufferBytes - buffer_.size();
        const std::size_t take = std::min(room, n);
        // A first append of 100 bytes reserves 64 KiB; the one that takes the content past 65536
        // bytes reserves 4 MiB. Clearing keeps the capacity, so later fills allocate nothing.
        if (buffer_.size() + take > buffer_.capacity())
            buffer_.reserve(buffer_.size() + take <= firstBufferBytes ? firstBufferBytes
                                                                      : writeBufferBytes);
        buffer_.insert(buffer_.end(), bytes, bytes + take);
        bytes += take;
        n -= take;
        if (buffer_.size() == writeBufferBytes) flush();
    }
}

void SpillFile::flush() {
    if (!buffer_.empty() && !failure_) {
        if (platform::Done done = out_.write(buffer_.data(), buffer_.size()); !done)
            failure_ = done.failure();
    }
    // Cleared after a failure too, or append would find no room left.
    buffer_.clear();
}

platform::Done SpillFile::finishWriting() {
    flush();
    // Assigning a new vector gives the memory back, which clear() would not; many finished runs
    // may exist at once.
    buffer_ = std::vector<char>();
    // Closing can bring up a late write error, but an earlier failure takes precedence.
    if (platform::Done closed = out_.close(); !closed && !failure_) failure_ = closed.failure();
    if (failure_) return *failure_;
    if (platform::Done opened = in_.open(path_.path()); !opened) return opened.failure();
    return {};
}

platform::Result<std::size_t> SpillFile::readAt(void* data, std::size_t n,
                                                std::int64_t offset) const {
    std::size_t got = 0;
    char* into = static_cast<char*>(data);
    while (got < n) {
        auto read =
            in_.readAtFromAnyThread(into + got, n - got, offset + static_cast<std::int64_t>(got));
        if (!read) return read;
        // Zero bytes means the end of the file; a merely short read goes round again.
        if (*read == 0) break;
        got += *read;
    }
    return got;
}

// The floor of 4096 bytes keeps a tiny bufferBytes from leaving refill no room, which would look
// like the end.
SpillReader::SpillReader(const SpillFile& file, std::size_t bufferBytes)
    : file_(file), buffer_(std::max<std::size_t>(bufferBytes, 4096)) {}

SpillReader::SpillReader(const SpillFile& file, std::size_t bufferBytes, std::int64_t begin,
                         std::int64_t end)
    : file_(file), buffer_(std::max<std::size_t>(bufferBytes, 4096)), offset_(begin), limit_(end) {}

bool SpillReader::refill() {
    if (failure_) return false;
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    // The read is cut at limit_: with 10000 bytes to go and a 4096-byte buffer, the refills ask
    // for 4096, 4096 and 1808, then room is 0 and the range has ended.
    const auto room = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(buffer_.size() - end_),
                               std::max<std::int64_t>(limit_ - offset_, 0)));
    if (room == 0) return false;
    auto read = file_.readAt(buffer_.data() + end_, room, offset_);
    if (!read) {
        failure_ = read.failure();
        return false;
    }
    offset_ += static_cast<std::int64_t>(*read);
    end_ += *read;
    return *read > 0;
}

// When this returns false, part of data may already be filled and those bytes are consumed, so the
// call cannot simply be repeated.
bool SpillReader::read(void* data, std::size_t n) {
    char* into = static_cast<char*>(data);
    while (n > 0) {
        if (begin_ == end_ && !refill()) return false;
        const std::size_t take = std::min(n, end_ - begin_);
        std::memcpy(into, buffer_.data() + begin_, take);
        begin_ += take;
        into += take;
        n -= take;
        if (n > 0 && begin_ == end_ && !refill()) return false;
    }
    return true;
}

}  // namespace gambix
