#include "support/buffered_output_file.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "app/console.h"
#include "support/text.h"

namespace gambix {

namespace {
constexpr std::size_t bufferSize = 1 << 20;
// Each input byte becomes at most two bytes on disk (LF as CR LF), so a
// piece of this size always fits an emptied buffer.
constexpr std::size_t pieceSize = bufferSize / 2;
// Room after the buffer for appendPlain's word stores past the bytes it
// appends.
constexpr std::size_t slack = 32;

const char* findByte(const char* p, const char* end, char c) {
    const void* hit = p < end ? std::memchr(p, c, static_cast<std::size_t>(end - p)) : nullptr;
    return hit != nullptr ? static_cast<const char*>(hit) : end;
}
}  // namespace

BufferedOutputFile::BufferedOutputFile(std::string path)
    : filePath_(std::move(path)), shownPath_(toUpper(filePath_)) {
    file_.create(filePath_);
    if (isOpen()) buffer_ = std::make_unique_for_overwrite<char[]>(bufferSize + slack);
}

BufferedOutputFile::~BufferedOutputFile() { close(); }

void BufferedOutputFile::write(std::string_view data) { append(data, true); }

void BufferedOutputFile::writeText(std::string_view text) { append(text, false); }

void BufferedOutputFile::append(std::string_view data, bool convert) {
    if (closed_ || !isOpen()) return;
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
}

void BufferedOutputFile::reserve(std::size_t n) {
    if (used_ + n > bufferSize) flush();
}

void BufferedOutputFile::put(const char* p, std::size_t n) {
    std::memcpy(buffer_.get() + used_, p, n);
    used_ += n;
}

// Every line end (CR LF, lone CR, lone LF) is stored as CR LF. Runs that
// need no change, CR LF pairs included, are copied in one piece.
void BufferedOutputFile::appendConverted(const char* p, const char* end) {
    if (skipLineFeed_ && p < end) {
        if (*p == '\n') ++p;
        skipLineFeed_ = false;
    }
    const char* run = p;
    const char* cr = findByte(p, end, '\r');
    const char* lf = findByte(p, end, '\n');
    while (cr < end || lf < end) {
        if (cr < lf) {
            if (cr + 1 < end && cr[1] == '\n') {
                p = cr + 2;  // CR LF stays as it is
                lf = findByte(p, end, '\n');
            } else {
                put(run, static_cast<std::size_t>(cr - run));
                put("\r\n", 2);
                p = cr + 1;
                run = p;
                if (p == end) skipLineFeed_ = true;
            }
            cr = findByte(p, end, '\r');
        } else {
            put(run, static_cast<std::size_t>(lf - run));
            put("\r\n", 2);
            p = lf + 1;
            run = p;
            lf = findByte(p, end, '\n');
        }
    }
    put(run, static_cast<std::size_t>(end - run));
}

// Text mode: every LF is stored as CR LF, every other byte as it is. PGN
// lines are short, so rather than a search and two copies per line, the
// bytes go eight at a time: a word with no LF is stored as it is, a word
// with one LF as the bytes before it, a CR, and the rest, all without a
// branch; only words with two or more LFs (empty lines) take the slow way.
// The stores may run up to two words past the bytes appended, into the
// buffer's slack.
void BufferedOutputFile::appendPlain(const char* p, const char* end) {
    char* out = buffer_.get() + used_;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t lows = ones * 0x7F;
        constexpr std::uint64_t lineFeeds = ones * '\n';
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            // The high bit of exactly the bytes that are LF.
            const std::uint64_t x = word ^ lineFeeds;
            const std::uint64_t found = ~(((x & lows) + lows) | x | lows);
            if ((found & (found - 1)) != 0) {  // two or more LFs
                for (const char* stop = p + 8; p < stop; ++p) {
                    if (*p == '\n') *out++ = '\r';
                    *out++ = *p;
                }
                continue;
            }
            const int at = found != 0 ? std::countr_zero(found) / 8 : 8;
            const std::uint64_t rest = (word >> (4 * at)) >> (4 * at);
            std::memcpy(out, &word, 8);
            out[at] = '\r';
            std::memcpy(out + at + 1, &rest, 8);
            out += 8 + (found != 0 ? 1 : 0);
            p += 8;
        }
    }
    for (; p < end; ++p) {
        if (*p == '\n') *out++ = '\r';
        *out++ = *p;
    }
    used_ = static_cast<std::size_t>(out - buffer_.get());
}

bool BufferedOutputFile::appendFile(const std::string& openPath, const std::string& shownPath,
                                    bool convert) {
    platform::InputFile in;
    if (!in.open(openPath)) {
        printFailure("Error opening %s.\n", shownPath.c_str());
        return false;
    }
    in.adviseSequential();
    auto chunk = std::make_unique_for_overwrite<char[]>(pieceSize);
    for (;;) {
        std::ptrdiff_t got = in.read(chunk.get(), pieceSize);
        if (got <= 0) break;
        append(std::string_view(chunk.get(), static_cast<std::size_t>(got)), convert);
    }
    return true;
}

void BufferedOutputFile::flush() {
    if (used_ == 0 || !isOpen()) return;
    file_.write(buffer_.get(), used_);
    used_ = 0;
}

void BufferedOutputFile::close() {
    if (closed_ || !isOpen()) {
        closed_ = true;
        return;
    }
    flush();
    closed_ = true;
    if (!file_.close()) printFailure("Error writing %s\n", shownPath_.c_str());
}

}  // namespace gambix
