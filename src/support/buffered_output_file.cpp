#include "support/buffered_output_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/base.h"
#include "support/text_reader.h"

namespace gambix {

namespace {
constexpr std::size_t bufferSize = 1 << 20;
// Each input byte becomes at most two bytes on disk (LF as CR LF), so a
// piece of this size always fits an emptied buffer.
constexpr std::size_t pieceSize = bufferSize / 2;
// Room after the buffer for appendPlain's stores past the bytes it appends.
constexpr std::size_t slack = 64;

// The length of the longest beginning of the bytes that is already in the
// form stored on disk: every CR followed by an LF and every LF preceded by
// a CR. A CR that is the last byte does not count, since the byte after it
// is not known yet.
std::size_t crLfPrefix(const char* p, std::size_t n) {
    std::size_t i = 0;
    std::uint64_t carriedCr = 0;  // the byte before the window is a CR
    for (; i + 64 < n; i += 64) {
        const std::uint64_t cr = byteMask(p + i, 64, '\r');
        const std::uint64_t lf = byteMask(p + i, 64, '\n');
        const std::uint64_t nextLf = p[i + 64] == '\n' ? std::uint64_t{1} << 63 : 0;
        const std::uint64_t loneLf = lf & ~((cr << 1) | carriedCr);
        const std::uint64_t loneCr = cr & ~((lf >> 1) | nextLf);
        if ((loneLf | loneCr) != 0)
            return i + static_cast<std::size_t>(std::countr_zero(loneLf | loneCr));
        carriedCr = cr >> 63;
    }
    for (; i < n; ++i) {
        if (p[i] == '\n' && (i == 0 || p[i - 1] != '\r')) return i;
        if (p[i] == '\r' && (i + 1 == n || p[i + 1] != '\n')) return i;
    }
    return n;
}

const char* findByte(const char* p, const char* end, char c) {
    const void* hit = p < end ? std::memchr(p, c, static_cast<std::size_t>(end - p)) : nullptr;
    return hit != nullptr ? static_cast<const char*>(hit) : end;
}
}  // namespace

BufferedOutputFile::BufferedOutputFile(std::string path, OutputMode mode)
    : filePath_(std::move(path)), shownPath_(toUpper(filePath_)) {
    // A create that fails is kept by file_ (failure()), which stays closed.
    if (isStandardOutputPath(filePath_)) {
        (void)placement_.useStandardOutput(file_);
    } else if (mode == OutputMode::direct) {
        (void)placement_.createDirectly(filePath_, file_);
    } else {
        (void)placement_.create(filePath_, file_);
    }
    // An output named games.pgn.gz (.bz2, .xz, .zst) is written compressed.
    if (isOpen() && !isStandardOutputPath(filePath_))
        file_.compressWith(platform::compressionForName(filePath_));
    if (isOpen()) buffer_ = std::make_unique_for_overwrite<char[]>(bufferSize + slack);
}

// A temporary file not put in place is removed by placement_.
BufferedOutputFile::~BufferedOutputFile() { (void)close(); }

void BufferedOutputFile::write(std::string_view data) { append(data, LineEnds::convert); }

void BufferedOutputFile::writeText(std::string_view text) { append(text, LineEnds::keep); }

void BufferedOutputFile::append(std::string_view data, LineEnds lineEnds) {
    if (closed_ || !isOpen()) return;
    const bool convert = lineEnds == LineEnds::convert;
    if (!convert) skipLineFeed_ = false;
    const char* p = data.data();
    const char* end = p + data.size();
    while (p < end) {
        const char* stop = end - p > static_cast<std::ptrdiff_t>(pieceSize) ? p + pieceSize : end;
        reserve(2 * static_cast<std::size_t>(stop - p));
        if (convert) {
            appendConverted(p, stop);
        } else {
            appendPlain(p, stop);
        }
        p = stop;
    }
    if (used_ > 0) lastByte_ = buffer_[used_ - 1];
}

void BufferedOutputFile::reserve(std::size_t n) {
    if (used_ + n > bufferSize) flush();
}

void BufferedOutputFile::put(const char* p, std::size_t n) {
    std::memcpy(buffer_.get() + used_, p, n);
    used_ += n;
}

// Every line end (CR LF, lone CR, lone LF) is stored as CR LF. Text whose
// lines already end in CR LF is copied whole; between two CRs the rest is
// exactly the text mode of appendPlain (each LF becomes CR LF), so only the
// CRs themselves are looked at here.
void BufferedOutputFile::appendConverted(const char* p, const char* end) {
    if (skipLineFeed_ && p < end) {
        if (*p == '\n') ++p;
        skipLineFeed_ = false;
    }
    while (p < end) {
        const std::size_t clean = crLfPrefix(p, static_cast<std::size_t>(end - p));
        put(p, clean);
        p += clean;
        const char* cr = findByte(p, end, '\r');
        appendPlain(p, cr);
        if (cr == end) return;
        p = cr + 1;
        if (p == end) {
            put("\r\n", 2);
            skipLineFeed_ = true;  // its LF may open the next write
        } else if (*p != '\n') {
            put("\r\n", 2);  // a lone CR
        } else {
            p = cr;  // a CR LF: the next clean run starts with it
        }
    }
}

// Text mode: every LF is stored as CR LF, every other byte as it is. The
// bytes go 64 at a time: one mask finds the LFs of a window, and the run
// before each LF is copied with fixed-size moves (a PGN line is rarely
// longer than 32 bytes), so there is neither a search call nor a loop over
// bytes per line. The moves may read up to 64 bytes past a run and store up
// to 64 bytes past the bytes appended, into the buffer's slack; the last
// bytes (fewer than 128) are therefore worked on from a padded copy.
void BufferedOutputFile::appendPlain(const char* p, const char* end) {
    char* out = buffer_.get() + used_;
    // A run of at most 64 bytes.
    auto copyRun = [&out](const char* from, const char* to) {
        std::memcpy(out, from, 32);
        if (to - from > 32) std::memcpy(out + 32, from + 32, 32);
        out += to - from;
    };
    // The window of 64 bytes at w, of which the bytes before stop count.
    auto convertWindow = [&](const char* w, const char* stop) {
        std::uint64_t lineFeeds = newlineMask(w, 64);
        if (stop - w < 64) lineFeeds &= (std::uint64_t{1} << (stop - w)) - 1;
        const char* from = w;
        while (lineFeeds != 0) {
            const char* at = w + std::countr_zero(lineFeeds);
            copyRun(from, at);
            *out++ = '\r';
            from = at;  // the LF opens the next run
            lineFeeds &= lineFeeds - 1;
        }
        copyRun(from, stop);
    };
    if (end - p < 128) {
        // Short writes (a line, a line end) byte by byte.
        for (; p < end; ++p) {
            if (*p == '\n') *out++ = '\r';
            *out++ = *p;
        }
    } else {
        for (; end - p >= 128; p += 64) convertWindow(p, p + 64);
        // The last 128 bytes, copied with fixed-size moves (a copy of a
        // length known only now costs more than the work on it).
        char tail[256];
        std::memcpy(tail, end - 128, 128);
        std::memset(tail + 128, 0, 128);
        const char* stop = tail + 128;
        for (const char* w = stop - (end - p); w < stop; w += 64)
            convertWindow(w, std::min(w + 64, stop));
    }
    used_ = static_cast<std::size_t>(out - buffer_.get());
}

platform::Done BufferedOutputFile::appendFile(const std::string& openPath, LineEnds lineEnds) {
    // A compressed file is appended as its decompressed text.
    platform::InputStream in;
    if (platform::Done opened = in.open(openPath); !opened) return opened;
    // The line still open at the end of a piece is held back until its LF
    // arrives, so that a line longer than a line may be (damaged data, as
    // every reader of text takes it) is not written at all: the output
    // ends with the lines before it. Its length counts its LF, not a CR
    // before that LF.
    std::string held;
    auto tooLong = [](std::size_t bytes, bool endsInCr) {
        return bytes - (endsInCr ? 1 : 0) + 1 > longestLine;
    };
    auto lineTooLong = [&] {
        return platform::Done(platform::reasonFailure(lineTooLongText(), "read", openPath));
    };
    const ReadBlock chunk(pieceSize);
    for (bool first = true;; first = false) {
        const platform::Result<std::size_t> got = in.read(chunk.data(), chunk.size());
        if (!got) {
            append(held, lineEnds);
            return got.failure();
        }
        if (*got == 0) break;
        std::string_view piece(chunk.data(), *got);
        // A byte order mark belongs to its file's start, not to the middle
        // of the output.
        if (first && piece.starts_with("\xEF\xBB\xBF")) piece.remove_prefix(3);
        const std::size_t firstLf = piece.find('\n');
        if (firstLf == std::string_view::npos) {
            if (held.capacity() < longestLine) held.reserve(longestLine + pieceSize);
            held.append(piece);
            if (tooLong(held.size(), held.ends_with('\r'))) return lineTooLong();
            continue;
        }
        // Lines that begin and end within the piece are shorter than it.
        const bool crBeforeLf = firstLf > 0 ? piece[firstLf - 1] == '\r' : held.ends_with('\r');
        if (tooLong(held.size() + firstLf, crBeforeLf)) return lineTooLong();
        const std::size_t lastLf = piece.rfind('\n');
        append(held, lineEnds);
        append(piece.substr(0, lastLf + 1), lineEnds);
        held.assign(piece.substr(lastLf + 1));
    }
    if (!held.empty() && tooLong(held.size(), held.ends_with('\r'))) return lineTooLong();
    append(held, lineEnds);
    return {};
}

void BufferedOutputFile::flush() {
    if (used_ == 0 || !isOpen()) return;
    // The bytes are counted while they are still in the cache, which
    // spares reading the file again for its game count.
    if (counting_) games_.add(buffer_.get(), used_);
    // A failed write is remembered by file_ and handed back by close().
    file_.reserve(written_, static_cast<std::int64_t>(used_));
    (void)file_.write(buffer_.get(), used_);
    written_ += static_cast<std::int64_t>(used_);
    used_ = 0;
    flushed_ = true;
}

std::optional<long> BufferedOutputFile::gamesWritten() {
    flush();
    if (!counting_ || !isOpen() || file_.failed()) return std::nullopt;
    return games_.count();
}

platform::Done BufferedOutputFile::close() {
    if (closed_ || !isOpen()) {
        closed_ = true;
        return {};
    }
    flush();
    closed_ = true;
    platform::Done closed = file_.close();
    if (!closed) {
        // Told with the output's own name, not a temporary file's.
        platform::Failure failure = closed.failure();
        failure.path = filePath_;
        return failure;
    }
    return closed;
}

platform::Done BufferedOutputFile::putInPlace(bool runFailed) {
    return placement_.finish(filePath_, runFailed);
}

}  // namespace gambix
