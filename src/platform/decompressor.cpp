#include "platform/decompressor.h"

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

#include "platform/byte_source.h"
#include "platform/stream_decoder.h"

namespace gambix::platform {

namespace {

// Four blocks of 256 KiB: enough for the decompressing thread to run ahead
// of the reader without either waiting on the other, little memory.
constexpr std::size_t blockSize = 1 << 18;
constexpr std::size_t blockCount = 4;
// A stream that is still compressed after this many layers is refused (a
// file can be made that decompresses to itself).
constexpr int layerLimit = 16;

// The compressed bytes from the descriptor. A pipe or a terminal is waited
// on with poll, so that the reader going away (`wake`) ends the wait.
class DescriptorSource final : public ByteSource {
  public:
    DescriptorSource(int fd, bool waitsForInput, int wake)
        : fd_(fd), waitsForInput_(waitsForInput), wake_(wake) {}

    Result<std::size_t> read(unsigned char* data, std::size_t n) override {
        if (error_ != 0) return systemFailure(error_, "read", "");
        for (;;) {
            if (waitsForInput_) {
                pollfd waits[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
                if (poll(waits, 2, -1) < 0) {
                    if (errno == EINTR) continue;
                    error_ = errno;
                    return systemFailure(error_, "read", "");
                }
                if (waits[1].revents != 0) {
                    error_ = ECANCELED;
                    return systemFailure(error_, "read", "");
                }
            }
            const ssize_t got = ::read(fd_, data, n);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno == EINTR) continue;
            error_ = errno;
            return systemFailure(error_, "read", "");
        }
    }

  private:
    int fd_;
    bool waitsForInput_;
    int wake_;
    int error_ = 0;
};

}  // namespace

struct Decompressor::Shared {
    int fd = -1;
    Compression format = Compression::none;
    std::vector<unsigned char> prefix;
    bool waitsForInput = false;  // fd is a pipe or a terminal, not a file
    int wake[2] = {-1, -1};      // written once to end a wait for input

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
    std::optional<Failure> failure;  // ... and why, when the input was bad
    bool stop = false;               // the reader has gone

    // The reader's own: the block it is taking bytes from.
    std::size_t current = blockCount;
    std::size_t taken = 0;
    std::optional<Failure> readerFailure;

    std::thread thread;

    void run();
    Done decompress();
};

// Fills blocks until the plain bytes end, or the failure that ended them
// early.
Done Decompressor::Shared::decompress() {
    DescriptorSource file(fd, waitsForInput, wake[0]);
    // Each layer reads the one below; a layer whose first bytes carry a
    // signature is decompressed once more. The first bytes of the last
    // layer, read to look for one, come first.
    std::vector<std::unique_ptr<ByteSource>> layers;
    ByteSource* top = &file;
    std::vector<unsigned char> head = std::move(prefix);
    Compression next = format;
    while (next != Compression::none) {
        if (layers.size() == layerLimit) return systemFailure(EILSEQ, "decompress", "");
        layers.push_back(makeStreamDecoder(next, *top, std::move(head)));
        top = layers.back().get();
        head.assign(compressionMagicSize, 0);
        std::size_t got = 0;
        bool failed = false;
        for (;;) {
            if (got == head.size()) break;
            const Result<std::size_t> part = top->read(head.data() + got, head.size() - got);
            failed = !part;
            if (failed || *part == 0) break;
            got += *part;
        }
        head.resize(got);
        // Bytes before a failure are plain bytes, whatever they look like.
        next = failed ? Compression::none : compressionOf(head);
    }
    std::size_t headTaken = 0;

    for (;;) {
        std::size_t block = 0;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return stop || !empty.empty(); });
            if (stop) return systemFailure(ECANCELED, "decompress", "");
            block = empty.front();
            empty.pop_front();
        }
        Block& b = blocks[block];
        b.size = std::min(head.size() - headTaken, blockSize);
        std::memcpy(b.bytes.get(), head.data() + headTaken, b.size);
        headTaken += b.size;
        std::optional<Failure> failed;
        bool ended = false;
        while (b.size < blockSize) {
            Result<std::size_t> got = top->read(
                reinterpret_cast<unsigned char*>(b.bytes.get()) + b.size, blockSize - b.size);
            if (!got) failed = got.failure();
            ended = !got || *got == 0;
            if (ended) break;
            b.size += *got;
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
        if (failed) return *failed;
        if (ended) return {};
    }
}

void Decompressor::Shared::run() {
    Done outcome = decompress();
    {
        std::lock_guard lock(mutex);
        finished = true;
        if (!outcome) failure = outcome.failure();
    }
    changed.notify_all();
}

Decompressor::Decompressor(int fd, Compression format, std::vector<unsigned char> prefix)
    : shared_(std::make_unique<Shared>()) {
    Shared& s = *shared_;
    s.fd = fd;
    s.format = format;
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

Result<std::size_t> Decompressor::read(void* data, std::size_t n) {
    Shared& s = *shared_;
    auto* out = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < n) {
        if (s.current == blockCount) {
            std::unique_lock lock(s.mutex);
            s.changed.wait(lock, [&s] { return s.finished || !s.filled.empty(); });
            if (s.filled.empty()) {
                s.readerFailure = s.failure;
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
    if (done == 0 && s.readerFailure) return *s.readerFailure;
    return done;
}

}  // namespace gambix::platform
