#include "pgn/game_chunks.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "pgn/game.h"
#include "pgn/game_reader.h"

namespace gambix {

namespace {

// The start of the last line in [0, size) that begins with '[' right after
// an empty line (LF LF or LF CR LF before it); 0 when there is none.
std::size_t lastCutAfterEmptyLine(const char* data, std::size_t size) {
    std::size_t end = size;
    while (end > 3) {
        const void* hit = memrchr(data + 2, '[', end - 2);
        if (hit == nullptr) return 0;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        if (data[at - 1] == '\n' &&
            (data[at - 2] == '\n' || (at >= 3 && data[at - 2] == '\r' && data[at - 3] == '\n')))
            return at;
        end = at;
    }
    return 0;
}

// The start of the last game the game reader finds in the bytes after the
// first; 0 when it finds none. The bytes begin where a game begins (or the
// file does), so the reader meets the games as reading the file does.
std::size_t lastGameStart(const char* data, std::size_t size) {
    TextReader in;
    in.openMemory(std::span<const char>(data, size), 0);
    PGNGameReader reader;
    Game game;
    std::size_t last = 0;
    // The last game may be cut by the end of the bytes; its start is a
    // game's start all the same.
    while (reader.readNextGameText(in, game)) last = static_cast<std::size_t>(game.gameStart);
    return last;
}

// Where the first line longer than the limit begins, by TextReader's
// measure (its LF counted, a CR before the LF not); nothing when none is.
std::optional<std::size_t> firstLongLine(const char* data, std::size_t size, std::size_t limit) {
    std::size_t at = 0;
    while (at < size) {
        const void* lf = std::memchr(data + at, '\n', size - at);
        const std::size_t end =
            lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : size;
        std::size_t text = end - at;
        if (text > 0 && data[end - 1] == '\r') --text;
        if (text + 1 > limit) return at;
        at = end + 1;
    }
    return std::nullopt;
}

}  // namespace

GameChunkReader::GameChunkReader(std::size_t chunkSize, std::size_t lineLimit)
    : chunkSize_(std::max<std::size_t>(chunkSize, 64)), lineLimit_(lineLimit) {}

platform::Done GameChunkReader::open(const std::string& path) {
    path_ = path;
    return file_.open(path);
}

std::optional<platform::Failure> GameChunkReader::failure() const {
    if (lineTooLong_) return platform::reasonFailure(lineTooLongText(lineLimit_), "read", path_);
    return file_.failure();
}

ReadBlock GameChunkReader::carry(std::size_t from, std::size_t capacity, ReadBlock spare) {
    const std::size_t rest = size_ - from;
    const std::int64_t restOffset = offset_ + static_cast<std::int64_t>(from);
    // The rest keeps its place within a page, so that the reads after it
    // land where the file's pages do (see ReadBlock).
    const std::size_t shift = pageOffset(restOffset);
    const std::size_t needed = shift + std::max(capacity, rest);
    ReadBlock block = spare.size() >= needed ? std::move(spare) : ReadBlock(needed);
    if (rest > 0) std::memcpy(block.data() + shift, pending_.data() + begin_ + from, rest);
    ReadBlock old = std::exchange(pending_, std::move(block));
    begin_ = shift;
    size_ = rest;
    offset_ = restOffset;
    return old;
}

void GameChunkReader::fill(std::size_t want) {
    if (begin_ + want > pending_.size()) carry(0, want, {});  // the old block goes
    while (!eof_ && size_ < want) {
        const platform::Result<std::size_t> got =
            file_.read(pending_.data() + begin_ + size_, want - size_);
        if (!got) {
            failed_ = true;
            eof_ = true;
        } else if (*got == 0) {
            eof_ = true;
        } else {
            size_ += *got;
        }
    }
    if (!started_) {
        started_ = true;
        if (size_ >= 3 && std::memcmp(pending_.data() + begin_, "\xEF\xBB\xBF", 3) == 0) {
            begin_ += 3;
            size_ -= 3;
            offset_ = 3;
        }
    }
}

std::size_t GameChunkReader::cutPoint() const {
    const char* data = pending_.data() + begin_;
    const std::size_t cut = lastCutAfterEmptyLine(data, size_);
    return cut > 0 ? cut : lastGameStart(data, size_);
}

void GameChunkReader::handOut(std::size_t n, bool last, GameChunk& chunk) {
    // A chunk this long may hold a line the line limit forbids; reading
    // stops before it, as a TextReader stops.
    if (n >= lineLimit_) {
        if (const std::optional<std::size_t> at =
                firstLongLine(pending_.data() + begin_, n, lineLimit_)) {
            n = *at;
            last = true;
            lineTooLong_ = true;
        }
    }
    chunk.offset = offset_;
    chunk.size = n;
    chunk.begin = begin_;
    chunk.failsAtEnd = last && failed();
    if (last) {
        done_ = true;
        chunk.block = std::move(pending_);
        size_ = 0;
        return;
    }
    // The chunk takes the block; the rest moves to the block the chunk held
    // before, whose bytes its reader is done with (reused, a fresh block
    // would cost its pages' first touch on every chunk).
    chunk.block = carry(n, chunkSize_, std::move(chunk.block));
}

bool GameChunkReader::next(GameChunk& chunk) {
    if (done_) return false;
    std::size_t want = chunkSize_;
    while (true) {
        fill(want);
        if (eof_) break;
        const std::size_t cut = cutPoint();
        if (cut > 0) {
            handOut(cut, false, chunk);
            return chunk.size > 0;
        }
        // No game begins after the first byte: one game larger than a chunk.
        // A line beyond the limit ends the reading here.
        if (size_ > lineLimit_ &&
            firstLongLine(pending_.data() + begin_, size_, lineLimit_).has_value())
            break;
        want = size_ * 2;
    }
    handOut(size_, true, chunk);
    return chunk.size > 0;
}

}  // namespace gambix
