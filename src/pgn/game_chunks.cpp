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
    if (path != platform::standardInputPath &&
        platform::fileKind(path) == platform::FileKind::regular &&
        platform::fileCompression(path) == platform::Compression::none && file_.open(path).ok()) {
        fileSize_ = file_.size();
        if (const TaskRange* range = taskRangeFor(path)) {
            // A task's range: its end stands for the end of the file, and
            // the byte order mark counts only at the file's start.
            taskRange_ = true;
            fileSize_ = std::min(fileSize_, range->end);
            nextStart_ = std::min(range->begin, fileSize_);
            inPlace_ = true;
            started_ = true;
            if (nextStart_ > 0 || fileSize_ == 0) return {};
        }
        if (fileSize_ > 0) {
            inPlace_ = true;
            started_ = true;
            file_.adviseSequential();
            char head[3] = {};
            const platform::Result<std::size_t> got = file_.readAtFromAnyThread(head, 3, 0);
            if (got && *got == 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0) nextStart_ = 3;
            return {};
        }
        // Nothing to read where it lies (an empty file, or one the system
        // sizes as 0): read in turn, as a stream.
        file_.close();
    }
    return stream_.open(path);
}

ReadEnd GameChunkReader::readEnd() const { return {failed(), lineTooLong(), failure()}; }

void GameChunkReader::adoptEnd(const ReadEnd& end) { adopted_ = end; }

std::optional<platform::Failure> GameChunkReader::failure() const {
    if (adopted_) return adopted_->failure;
    if (lineTooLong_) return platform::reasonFailure(lineTooLongText(lineLimit_), "read", path_);
    if (placeFailure_) return placeFailure_;
    if (turnFailure_) return turnFailure_;
    return stream_.failure();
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
            readMore(pending_.data() + begin_ + size_, want - size_);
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

platform::Result<std::size_t> GameChunkReader::readMore(char* data, std::size_t n) {
    if (!inPlace_) return stream_.read(data, n);
    if (readAt_ >= fileSize_) return std::size_t{0};
    n = std::min<std::size_t>(n, static_cast<std::size_t>(fileSize_ - readAt_));
    platform::Result<std::size_t> got = file_.readAtFromAnyThread(data, n, readAt_);
    if (!got) {
        turnFailure_ = got.failure();
        return got;
    }
    readAt_ += static_cast<std::int64_t>(*got);
    return got;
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
    chunk.unread = 0;
    chunk.endsReading = false;
    chunk.failure.reset();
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

bool GameChunkReader::nextInTurn(GameChunk& chunk) {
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

bool GameChunkReader::next(GameChunk& chunk) {
    if (done_) return false;
    return inPlace_ && probing_ ? nextInPlace(chunk) : nextInTurn(chunk);
}

std::optional<std::int64_t> GameChunkReader::cutAfter(std::int64_t from, std::size_t within) {
    constexpr std::size_t probeSize = std::size_t{16} << 10;
    constexpr std::int64_t look = 3;  // the bytes before a '[' that tell its line is a cut
    probe_.resize(probeSize);
    const std::int64_t limit = from + static_cast<std::int64_t>(within);
    for (std::int64_t at = from - look; at < limit;
         at += static_cast<std::int64_t>(probeSize) - look) {
        const platform::Result<std::size_t> got =
            file_.readAtFromAnyThread(probe_.data(), probeSize, at);
        if (!got) return std::nullopt;
        const char* data = probe_.data();
        std::size_t n = *got;
        // A task's range ends where the file goes on: nothing past it is
        // looked at.
        if (taskRange_ && at + static_cast<std::int64_t>(n) > fileSize_)
            n = static_cast<std::size_t>(std::max<std::int64_t>(fileSize_ - at, 0));
        for (std::size_t i = look; i < n; ++i) {
            const void* hit = std::memchr(data + i, '[', n - i);
            if (hit == nullptr) break;
            i = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
            if (data[i - 1] == '\n' &&
                (data[i - 2] == '\n' || (data[i - 2] == '\r' && data[i - 3] == '\n')))
                return at + static_cast<std::int64_t>(i);
        }
        if (at + static_cast<std::int64_t>(n) >= fileSize_) return fileSize_;
        if (n < probeSize) return std::nullopt;
    }
    return std::nullopt;
}

std::vector<std::int64_t> GameChunkReader::rangeCuts() {
    std::vector<std::int64_t> cuts;
    GameChunk chunk;
    bool first = true;
    // Chunks where the file lies are only ranges; those read in turn (where
    // no empty line parts the games) are read here, as reading does.
    while (next(chunk)) {
        if (!first) cuts.push_back(chunk.offset);
        first = false;
    }
    return cuts;
}

bool GameChunkReader::nextInPlace(GameChunk& chunk) {
    if (nextStart_ >= fileSize_) {
        done_ = true;
        return false;
    }
    std::int64_t end = fileSize_;
    const std::int64_t target = nextStart_ + static_cast<std::int64_t>(chunkSize_);
    if (target < fileSize_) {
        // The first cut after the chunk's size; the rest of the file when
        // none comes before its end.
        const std::optional<std::int64_t> cut = cutAfter(target, 4 * chunkSize_);
        end = cut ? *cut : -1;
    }
    if (end < 0 || static_cast<std::size_t>(end - nextStart_) >= lineLimit_) {
        // No empty line before a game near the cut (games glued together,
        // or one game longer than a chunk), or a chunk so long that it may
        // hold a line beyond the limit: from here on the file is read in
        // turn, where the game reader finds the cuts and the lines are
        // measured.
        probing_ = false;
        offset_ = nextStart_;
        readAt_ = nextStart_;
        size_ = 0;
        return nextInTurn(chunk);
    }
    chunk.offset = nextStart_;
    chunk.size = 0;
    chunk.unread = static_cast<std::size_t>(end - nextStart_);
    chunk.failsAtEnd = false;
    chunk.endsReading = false;
    chunk.failure.reset();
    nextStart_ = end;
    return true;
}

void GameChunkReader::load(GameChunk& chunk) const {
    if (chunk.unread == 0) return;
    const std::size_t n = chunk.unread;
    const std::size_t shift = pageOffset(chunk.offset);
    // Room for a chunk a little longer than most, so that the block lasts.
    if (chunk.block.size() < shift + n)
        chunk.block = ReadBlock(shift + std::max(n, 2 * chunkSize_));
    chunk.begin = shift;
    chunk.unread = 0;
    const platform::Result<std::size_t> got =
        file_.readAtFromAnyThread(chunk.block.data() + shift, n, chunk.offset);
    if (!got) {
        chunk.size = 0;
        chunk.failure = got.failure();
        chunk.failsAtEnd = true;
        chunk.endsReading = true;
        return;
    }
    chunk.size = *got;
    // The file has become shorter since it was opened: it ends here.
    if (*got < n) chunk.endsReading = true;
}

bool GameChunkReader::settle(const GameChunk& chunk) {
    if (chunk.failure && !placeFailure_) placeFailure_ = chunk.failure;
    return !chunk.endsReading;
}

}  // namespace gambix
