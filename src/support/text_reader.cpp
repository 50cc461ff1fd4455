#include "support/text_reader.h"

#include <cstring>

namespace gambix {

namespace {
constexpr std::size_t blockSize = 1 << 18;
}

TextReader::TextReader() = default;

bool TextReader::open(const std::string& path) {
    *this = TextReader();
    if (!file_.open(path)) return false;
    fromFile_ = true;
    block_ = ReadBlock(blockSize);
    data_ = block_.data();
    refill();
    if (size_ >= 3 && std::memcmp(data_, "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
    last_.end = static_cast<std::int64_t>(pos_);
    restartWindow();
    return true;
}

void TextReader::openMemory(std::span<const char> bytes, std::int64_t baseOffset) {
    *this = TextReader();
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
bool TextReader::refill() {
    if (!fromFile_ || eof_) return false;
    const char* rest = data_ + pos_;
    blockOffset_ += static_cast<std::int64_t>(pos_);
    size_ -= pos_;
    pos_ = 0;
    const std::size_t shift = pageOffset(blockOffset_);
    if (shift + size_ >= block_.size()) {
        ReadBlock larger(block_.size() * 2);
        std::memcpy(larger.data() + shift, rest, size_);
        block_ = std::move(larger);
    } else if (rest != block_.data() + shift) {
        std::memmove(block_.data() + shift, rest, size_);
    }
    data_ = block_.data() + shift;
    std::ptrdiff_t got = file_.read(block_.data() + shift + size_, block_.size() - shift - size_);
    if (got < 0) {
        failed_ = true;
        eof_ = true;
        return false;
    }
    if (got == 0) {
        eof_ = true;
        return false;
    }
    size_ += static_cast<std::size_t>(got);
    return true;
}

void TextReader::restartWindow() {
    windowBase_ = pos_;
    newlines_ = pos_ < size_ ? newlineMask(data_ + pos_, size_ - pos_) : 0;
}

// No LF is left in the block: read more until the line's LF arrives or the
// input ends.
bool TextReader::nextLineAcrossBlocks(TextLine& line) {
    while (refill()) {
        restartWindow();
        if (newlines_ != 0 || windowBase_ + window < size_) return nextLine(line);
    }
    if (pos_ >= size_) return false;
    // The last line, without LF; a CR as the very last byte ends it.
    const bool cr = data_[size_ - 1] == '\r';
    deliver(size_ - (cr ? 1 : 0), size_, false, line);
    return true;
}

}  // namespace gambix
