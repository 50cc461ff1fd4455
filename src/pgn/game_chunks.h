// GameChunkReader: a database read front to back in chunks of about a
// mebibyte, each cut where a game begins, so that the chunks can be read
// apart (on several threads) and still give exactly the games, offsets and
// failures that reading the database whole gives.
//
// A cut is made only at a line beginning with '[' that follows an empty
// line: by the game reader's rules such a line always begins a game, and
// every game before it has ended. A database whose games are not parted by
// empty lines is cut at the starts of games as the game reader itself finds
// them. A chunk grows beyond its size only while no game begins in it.
//
// The rest is as a TextReader reads a file: the byte order mark at its
// start is skipped, offsets count the text as read (decompressed), a read
// failure or damaged compressed data ends the last chunk, and reading stops
// before a line longer than the line limit. The last chunk then carries
// failsAtEnd, and its games are read as the whole file's would be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/base.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

struct GameChunk {
    ReadBlock block;
    std::size_t begin = 0;  // the chunk's bytes: block.data() + begin, size bytes
    std::size_t size = 0;
    std::int64_t offset = 0;  // offset of its first byte in the text
    bool failsAtEnd = false;  // reading the database stopped right after it

    std::span<const char> bytes() const { return {block.data() + begin, size}; }
    // Opens a reader on the chunk, as reading the database would meet it.
    void openIn(TextReader& in) const { in.openMemory(bytes(), offset, failsAtEnd); }
};

class GameChunkReader {
  public:
    static constexpr std::size_t defaultChunkSize = std::size_t{1} << 18;

    explicit GameChunkReader(std::size_t chunkSize = defaultChunkSize,
                             std::size_t lineLimit = longestLine);
    GameChunkReader(const GameChunkReader&) = delete;
    GameChunkReader& operator=(const GameChunkReader&) = delete;

    // Opens a file (standard input for "-"); the failure when it cannot be
    // opened.
    platform::Done open(const std::string& path);

    // The next chunk; false when no byte is left. The block the chunk held
    // is taken back for reuse: its bytes must no longer be needed.
    bool next(GameChunk& chunk);

    // As TextReader tells them, once the chunk that ends the reading has
    // been handed out.
    bool failed() const { return failed_ || lineTooLong_; }
    bool lineTooLong() const { return lineTooLong_; }
    std::optional<platform::Failure> failure() const;

  private:
    // Reads until the pending bytes number at least `want` or the input
    // ends.
    void fill(std::size_t want);
    // Moves the pending bytes from `from` on into a new block with room for
    // `capacity` bytes (the spare one when it is large enough); the old
    // block is returned.
    ReadBlock carry(std::size_t from, std::size_t capacity, ReadBlock spare);
    std::size_t cutPoint() const;
    // Hands out the first n pending bytes (all of them when last).
    void handOut(std::size_t n, bool last, GameChunk& chunk);

    platform::InputStream file_;
    std::string path_;
    std::size_t chunkSize_;
    std::size_t lineLimit_;
    ReadBlock pending_;
    std::size_t begin_ = 0;  // pending bytes: pending_.data() + begin_, size_ bytes
    std::size_t size_ = 0;
    std::int64_t offset_ = 0;  // text offset of the first pending byte
    bool started_ = false;
    bool eof_ = false;
    bool failed_ = false;
    bool lineTooLong_ = false;
    bool done_ = false;
};

}  // namespace gambix
