#include "support/buffered_output_file.h"

#include <cstring>

#include "app/console.h"
#include "support/text.h"

namespace gambix {

namespace {
constexpr std::size_t bufferSize = 1 << 20;
// Each input byte becomes at most two bytes on disk (LF as CR LF), so a
// piece of this size always fits an emptied buffer.
constexpr std::size_t pieceSize = bufferSize / 2;

const char* findByte(const char* p, const char* end, char c) {
    const void* hit = p < end ? std::memchr(p, c, static_cast<std::size_t>(end - p)) : nullptr;
    return hit != nullptr ? static_cast<const char*>(hit) : end;
}
}  // namespace

BufferedOutputFile::BufferedOutputFile(std::string path)
    : filePath_(std::move(path)), shownPath_(toUpper(filePath_)) {
    file_.create(filePath_);
    buffer_.resize(bufferSize);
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
    if (used_ + n > buffer_.size()) flush();
}

void BufferedOutputFile::put(const char* p, std::size_t n) {
    std::memcpy(buffer_.data() + used_, p, n);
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

// Text mode: every LF is stored as CR LF, every other byte as it is.
void BufferedOutputFile::appendPlain(const char* p, const char* end) {
    for (;;) {
        const char* lf = findByte(p, end, '\n');
        put(p, static_cast<std::size_t>(lf - p));
        if (lf == end) return;
        put("\r\n", 2);
        p = lf + 1;
    }
}

bool BufferedOutputFile::appendFile(const std::string& openPath, const std::string& shownPath,
                                    bool convert) {
    platform::InputFile in;
    if (!in.open(openPath)) {
        printFailure("Error opening %s.\n", shownPath.c_str());
        return false;
    }
    in.adviseSequential();
    std::vector<char> chunk(pieceSize);
    for (;;) {
        std::ptrdiff_t got = in.read(chunk.data(), chunk.size());
        if (got <= 0) break;
        append(std::string_view(chunk.data(), static_cast<std::size_t>(got)), convert);
    }
    return true;
}

void BufferedOutputFile::flush() {
    if (used_ == 0 || !isOpen()) return;
    file_.write(buffer_.data(), used_);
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
