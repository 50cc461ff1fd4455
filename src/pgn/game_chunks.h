// GameChunkReader: a database read front to back in chunks of about 256
// KiB, each cut where a game begins, so that the chunks can be read apart
// (on several threads) and still give exactly the games, offsets and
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
//
// Two ways of reading. A plain regular file is read where it lies: the
// reader only looks at the bytes around each cut, and the thread that works
// on a chunk reads its bytes itself (load), so the copying out of the page
// cache is shared by every thread rather than done by one. Standard input,
// pipes, devices and compressed files are read in turn, each chunk's bytes
// by the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

    // A chunk of a file read where it lies holds only its range until it is
    // loaded: `unread` bytes at `offset`.
    std::size_t unread = 0;
    // Loading found the file shorter than it was, or failed: no chunk after
    // this one is read; the failure, if any, is told once it is reached.
    bool endsReading = false;
    std::optional<platform::Failure> failure;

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

    // Reads a chunk's bytes when it holds only its range (nothing to do
    // otherwise). Safe on several threads at once, each with its own chunk.
    void load(GameChunk& chunk) const;

    // Takes a loaded chunk's end of reading into the reader's state; called
    // for the chunks in order. True when reading goes on after it.
    bool settle(const GameChunk& chunk);

    // True when the file is read where it lies (a plain regular file that
    // is not empty).
    bool readsInPlace() const { return inPlace_; }
    // For a file read where it lies, instead of reading it: the offsets
    // after the first at which next() cuts it into chunks of this reader's
    // size, so that a task's reader of each range between them (see
    // task_part.h) gets exactly the games, in order, that reading the file
    // whole gets there. Only the bytes around the cuts are read, unless
    // the games are not parted by empty lines (the chunks are then read in
    // turn, as next() reads them).
    std::vector<std::int64_t> rangeCuts();

    // The path opened.
    const std::string& path() const { return path_; }
    // A task's reader (see task_part.h): it reads only the task's range of
    // the database, as if the file ended there.
    bool readsTaskRange() const { return taskRange_; }
    // How the reading ended, for a part; and the merge's way of ending as a
    // task's reading ended.
    ReadEnd readEnd() const;
    void adoptEnd(const ReadEnd& end);

    // As TextReader tells them, once the chunk that ends the reading has
    // been handed out (and, read where it lies, settled).
    bool failed() const {
        if (adopted_) return adopted_->failed;
        return failed_ || lineTooLong_ || placeFailure_.has_value();
    }
    bool lineTooLong() const { return adopted_ ? adopted_->lineTooLong : lineTooLong_; }
    std::optional<platform::Failure> failure() const;

  private:
    // In-turn reading: the next chunk from the pending bytes.
    bool nextInTurn(GameChunk& chunk);
    // Where it lies: the range of the next chunk.
    bool nextInPlace(GameChunk& chunk);
    // The first cut at or after `from` within `within` bytes of it, read
    // where it lies; nothing when none is found.
    std::optional<std::int64_t> cutAfter(std::int64_t from, std::size_t within);
    // Reads until the pending bytes number at least `want` or the input
    // ends.
    void fill(std::size_t want);
    platform::Result<std::size_t> readMore(char* data, std::size_t n);
    // Moves the pending bytes from `from` on into a new block with room for
    // `capacity` bytes (the spare one when it is large enough); the old
    // block is returned.
    ReadBlock carry(std::size_t from, std::size_t capacity, ReadBlock spare);
    std::size_t cutPoint() const;
    // Hands out the first n pending bytes (all of them when last).
    void handOut(std::size_t n, bool last, GameChunk& chunk);

    platform::InputStream stream_;
    platform::InputFile file_;  // a plain regular file, read where it lies
    bool inPlace_ = false;
    bool taskRange_ = false;
    std::optional<ReadEnd> adopted_;
    bool probing_ = true;  // cuts are still looked for where the file lies
    std::int64_t fileSize_ = 0;
    std::int64_t nextStart_ = 0;  // where the next chunk read in place begins
    std::vector<char> probe_;
    std::optional<platform::Failure> placeFailure_;  // a chunk's load (settled)
    std::optional<platform::Failure> turnFailure_;   // a read in turn of a file in place

    std::string path_;
    std::size_t chunkSize_;
    std::size_t lineLimit_;
    ReadBlock pending_;
    std::size_t begin_ = 0;  // pending bytes: pending_.data() + begin_, size_ bytes
    std::size_t size_ = 0;
    std::int64_t offset_ = 0;  // text offset of the first pending byte
    std::int64_t readAt_ = 0;  // in place: where the next pending bytes are read
    bool started_ = false;
    bool eof_ = false;
    bool failed_ = false;
    bool lineTooLong_ = false;
    bool done_ = false;
};

}  // namespace gambix
