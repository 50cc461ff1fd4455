#include "platform/decompressor.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace gambix::platform {

namespace {

// Four blocks of 256 KiB: enough for the decompressing thread to run ahead
// of the reader without either waiting on the other, little memory.
constexpr std::size_t blockSize = 1 << 18;
constexpr std::size_t blockCount = 4;
constexpr std::size_t inputSize = 1 << 17;
// Each request to libarchive asks for at most this much: when the input
// turns out to be cut short, libarchive drops what it had decompressed for
// the request that failed, and a small request keeps that loss to the
// decompressor's own last buffer.
constexpr std::size_t requestSize = 1 << 16;

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

}  // namespace

struct Decompressor::Shared {
    int fd = -1;
    std::vector<unsigned char> prefix;
    bool prefixGiven = false;
    bool waitsForInput = false;  // fd is a pipe or a terminal, not a file
    int wake[2] = {-1, -1};      // written once to end a wait for input
    std::vector<unsigned char> input = std::vector<unsigned char>(inputSize);

    struct Block {
        std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(blockSize);
        std::size_t size = 0;
    };
    std::vector<Block> blocks = std::vector<Block>(blockCount);

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::size_t> filled;  // blocks ready for the reader, in order
    std::deque<std::size_t> empty;   // blocks the decompressing thread may fill
    bool finished = false;           // no more blocks will come
    bool failed = false;             // ... because the input was bad
    bool stop = false;               // the reader has gone

    // The reader's own: the block it is taking bytes from.
    std::size_t current = blockCount;
    std::size_t taken = 0;
    bool readerFailed = false;

    std::thread thread;

    void run();
    bool decompress(archive* a);
    la_ssize_t supply(archive* a, const void** buffer);
};

// Hands libarchive the bytes already read, then the rest of the file.
la_ssize_t Decompressor::Shared::supply(archive* a, const void** buffer) {
    if (!prefixGiven) {
        prefixGiven = true;
        if (!prefix.empty()) {
            *buffer = prefix.data();
            return static_cast<la_ssize_t>(prefix.size());
        }
    }
    for (;;) {
        if (waitsForInput) {
            pollfd waits[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (poll(waits, 2, -1) < 0) {
                if (errno == EINTR) continue;
                archive_set_error(a, errno, "poll failed");
                return -1;
            }
            if (waits[1].revents != 0) {
                archive_set_error(a, ECANCELED, "stopped");
                return -1;
            }
        }
        const ssize_t got = ::read(fd, input.data(), input.size());
        if (got >= 0) {
            *buffer = input.data();
            return got;
        }
        if (errno == EINTR) continue;
        archive_set_error(a, errno, "read failed");
        return -1;
    }
}

// Fills blocks until the stream ends; false when it cannot be read whole.
bool Decompressor::Shared::decompress(archive* a) {
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_support_filter_zstd(a);
    // The raw format hands out the decompressed bytes as one entry; a
    // stream of no bytes is the empty format, which has no entry.
    archive_read_support_format_raw(a);
    archive_read_support_format_empty(a);
    auto read = [](archive* self, void* data, const void** buffer) {
        return static_cast<Shared*>(data)->supply(self, buffer);
    };
    if (archive_read_open(a, this, nullptr, read, nullptr) != ARCHIVE_OK) return false;
    archive_entry* entry = nullptr;
    const int header = archive_read_next_header(a, &entry);
    // Only "none" (the input itself) means no decompressor recognised the
    // signature that made us come here: the input is not what it seemed.
    if (archive_filter_count(a) < 2) return false;
    if (header == ARCHIVE_EOF) return true;
    if (header != ARCHIVE_OK) return false;

    for (;;) {
        std::size_t block = 0;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return stop || !empty.empty(); });
            if (stop) return false;
            block = empty.front();
            empty.pop_front();
        }
        Block& b = blocks[block];
        b.size = 0;
        la_ssize_t got = 0;
        while (b.size < blockSize) {
            got = archive_read_data(a, b.bytes.get() + b.size,
                                    std::min(requestSize, blockSize - b.size));
            if (got <= 0) break;
            b.size += static_cast<std::size_t>(got);
        }
        {
            std::lock_guard lock(mutex);
            if (b.size > 0) {
                filled.push_back(block);
            } else {
                empty.push_back(block);
            }
        }
        changed.notify_all();
        if (got < 0) return false;
        if (got == 0 && b.size < blockSize) return true;
    }
}

void Decompressor::Shared::run() {
    const std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    const bool complete = a != nullptr && decompress(a.get());
    {
        std::lock_guard lock(mutex);
        finished = true;
        failed = !complete;
    }
    changed.notify_all();
}

Decompressor::Decompressor(int fd, std::vector<unsigned char> prefix)
    : shared_(std::make_unique<Shared>()) {
    Shared& s = *shared_;
    s.fd = fd;
    s.prefix = std::move(prefix);
    struct stat st {};
    s.waitsForInput = fstat(fd, &st) != 0 || !S_ISREG(st.st_mode);
    if (s.waitsForInput && pipe2(s.wake, O_CLOEXEC) != 0) {
        // Without a way to interrupt it the wait stays a plain read.
        s.wake[0] = s.wake[1] = -1;
        s.waitsForInput = false;
    }
    for (std::size_t k = 0; k < blockCount; ++k) s.empty.push_back(k);
    s.thread = std::thread([&s] { s.run(); });
}

Decompressor::~Decompressor() {
    Shared& s = *shared_;
    {
        std::lock_guard lock(s.mutex);
        s.stop = true;
    }
    s.changed.notify_all();
    if (s.wake[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t ignored = ::write(s.wake[1], &byte, 1);
    }
    s.thread.join();
    if (s.wake[0] >= 0) ::close(s.wake[0]);
    if (s.wake[1] >= 0) ::close(s.wake[1]);
}

std::ptrdiff_t Decompressor::read(void* data, std::size_t n) {
    Shared& s = *shared_;
    auto* out = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < n) {
        if (s.current == blockCount) {
            std::unique_lock lock(s.mutex);
            s.changed.wait(lock, [&s] { return s.finished || !s.filled.empty(); });
            if (s.filled.empty()) {
                s.readerFailed = s.failed;
                break;
            }
            s.current = s.filled.front();
            s.filled.pop_front();
            s.taken = 0;
        }
        const Shared::Block& b = s.blocks[s.current];
        const std::size_t part = std::min(n - done, b.size - s.taken);
        std::memcpy(out + done, b.bytes.get() + s.taken, part);
        s.taken += part;
        done += part;
        if (s.taken == b.size) {
            {
                std::lock_guard lock(s.mutex);
                s.empty.push_back(s.current);
            }
            s.changed.notify_all();
            s.current = blockCount;
        }
    }
    if (done == 0 && s.readerFailed) return -1;
    return static_cast<std::ptrdiff_t>(done);
}

}  // namespace gambix::platform
