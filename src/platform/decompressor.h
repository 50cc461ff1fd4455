// A streaming decompressor for gzip, bzip2, xz and zstd input, running on a
// thread of its own.
//
// Decompression of a large database costs more than reading its games, so
// the two run side by side: the decompressing thread fills a few blocks of
// fixed size and hands them over through a small queue, and read() takes
// them in order. Memory stays at those blocks plus the decompressor's own
// state, whatever the size of the input. Streams compressed more than once
// with these formats lose every layer; concatenated streams of one format
// read as one (stream_decoder.h). What lies inside is delivered as it is (a
// tar archive inside a .gz is its raw bytes).
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "platform/compression.h"
#include "platform/failure.h"

namespace gambix::platform {

class Decompressor {
  public:
    // Starts decompressing `prefix` (bytes already read from fd) followed by
    // the rest of fd, which must stay open while the decompressor lives;
    // `format` is the compression the first bytes told (not none).
    Decompressor(int fd, Compression format, std::vector<unsigned char> prefix);
    // Stops the thread, also when it waits for input that does not come.
    ~Decompressor();
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    // Reads up to n decompressed bytes; fewer only at the end of the stream
    // or before a failure. 0 at the end, the failure once the input turned
    // out to be damaged, cut short, followed by trailing data or unreadable
    // (every byte the format's own tool recovers before the damage has been
    // handed out first): the system's error number of a failed read, EILSEQ
    // for a damaged or cut-short stream, trailingDataError for bytes after
    // the last stream that begin no other; no path.
    Result<std::size_t> read(void* data, std::size_t n);

  private:
    struct Shared;
    std::unique_ptr<Shared> shared_;
};

}  // namespace gambix::platform
