#include "support/text_reader.h"

#include <algorithm>
#include <cstring>

namespace gambix {

namespace {
constexpr std::size_t blockSize = 1 << 18;
}

TextReader::TextReader() = default;

TextReader::TextReader(std::size_t lineLimit) : lineLimit_(lineLimit) {}

platform::Done TextReader::open(const std::string& path) {
    *this = TextReader(lineLimit_);
    path_ = path;
    if (platform::Done opened = file_.open(path); !opened) return opened;
    fromFile_ = true;
    block_ = ReadBlock(blockSize);
    data_ = block_.data();
    refill();
    if (size_ >= 3 && std::memcmp(data_, "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
    last_.end = static_cast<std::int64_t>(pos_);
    checkLineAt();
    restartWindow();
    return {};
}

void TextReader::openMemory(std::span<const char> bytes, std::int64_t baseOffset, bool failsAtEnd) {
    *this = TextReader(lineLimit_);
    failsAtEnd_ = failsAtEnd;
    data_ = bytes.data();
    size_ = bytes.size();
    blockOffset_ = baseOffset;
    eof_ = true;
    last_.end = baseOffset;
    restartWindow();
}

// Moves the unread rest of the block to its front (at the place within a
// page it has in the file) and reads more after it; the block grows when a
// single line fills it. False when nothing was added.
//
// The block never holds more than lineLimit_ + 1 bytes, so a line that
// begins after its first byte is within the limit by its place alone; only
// the line at the front needs checkLineAt. The rest moved to the front is
// one line that either passed that check or began after the first byte, so
// it is at most lineLimit_ long and there is room for one more byte.
bool TextReader::refill() {
    if (!fromFile_) {
        failed_ = failed_ || failsAtEnd_;
        return false;
    }
    if (eof_) return false;
    const char* rest = data_ + pos_;
    blockOffset_ += static_cast<std::int64_t>(pos_);
    size_ -= pos_;
    pos_ = 0;
    const std::size_t shift = pageOffset(blockOffset_);
    if (shift + size_ >= block_.size()) {
        ReadBlock larger(std::min(block_.size() * 2, pageSize + lineLimit_ + 1));
        std::memcpy(larger.data() + shift, rest, size_);
        block_ = std::move(larger);
    } else if (rest != block_.data() + shift) {
        std::memmove(block_.data() + shift, rest, size_);
    }
    data_ = block_.data() + shift;
    const std::size_t room = std::min(block_.size() - shift - size_, lineLimit_ + 1 - size_);
    const platform::Result<std::size_t> got = file_.read(block_.data() + shift + size_, room);
    if (!got) {
        failed_ = true;
        eof_ = true;
        return false;
    }
    if (*got == 0) {
        eof_ = true;
        return false;
    }
    size_ += *got;
    return true;
}

void TextReader::checkLineAt() {
    const char* begin = data_ + pos_;
    const std::size_t n = size_ - pos_;
    const void* lf = std::memchr(begin, '\n', n);
    // Without its LF in the block, the line is at least what is there (a
    // CR at the end may be the first half of its line end).
    std::size_t text =
        lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : n;
    if (text > 0 && begin[text - 1] == '\r') --text;
    if (text + 1 > lineLimit_) stopAtLongLine();
}

void TextReader::stopAtLongLine() {
    lineTooLong_ = true;
    failed_ = true;
    eof_ = true;
    size_ = pos_;
}

std::string lineTooLongText(std::size_t limit) {
    constexpr std::size_t mebibyte = std::size_t{1} << 20;
    return "line longer than " + (limit % mebibyte == 0 ? std::to_string(limit / mebibyte) + " MiB"
                                                        : std::to_string(limit) + " bytes");
}

std::optional<platform::Failure> TextReader::failure() const {
    if (lineTooLong_) return platform::reasonFailure(lineTooLongText(lineLimit_), "read", path_);
    return file_.failure();
}

void TextReader::restartWindow() {
    windowBase_ = pos_;
    newlines_ = pos_ < size_ ? newlineMask(data_ + pos_, size_ - pos_) : 0;
}

// No LF is left in the block: read more until the line's LF arrives or the
// input ends.
bool TextReader::nextLineAcrossBlocks(TextLine& line) {
    while (refill()) {
        checkLineAt();
        restartWindow();
        if (newlines_ != 0 || windowBase_ + window < size_) return nextLine(line);
    }
    if (pos_ >= size_) return false;
    // The last line, without LF; a CR as the very last byte ends it.
    const bool cr = data_[size_ - 1] == '\r';
    if (fromFile_ && size_ - pos_ - (cr ? 1 : 0) + 1 > lineLimit_) {
        stopAtLongLine();
        return false;
    }
    deliver(size_ - (cr ? 1 : 0), size_, false, line);
    return true;
}

}  // namespace gambix
