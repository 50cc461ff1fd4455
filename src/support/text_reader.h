// Text-mode reading of PGN files: lines with their byte offsets.
//
// A line ends at LF (a CR right before it belongs to the line end), or at a
// CR that is the last byte of the input; any other CR is an ordinary
// character, and a last line without a line end still counts as a line.
// The text handed out excludes the line end; as the PGN reader sees it, each
// line carries one LF, so its length is text.size() + 1. A UTF-8 byte order
// mark at the very start of a file is skipped.
//
// The input is either a stream (a file or standard input, decompressed
// when it is compressed), read in large blocks, or a block of memory (a
// game's byte range). Lines are handed out as views into the block; a view
// stays valid until the next call of nextLine. Offsets count the bytes of
// the text as read: for a compressed file, of the decompressed text.
//
// A file's line may be at most longestLine bytes long, its LF counted (a
// CR LF pair counts as the LF alone). A longer line is damaged data, not
// text: reading stops before it as at a failed read, with the lines before
// it delivered, and memory never grows with it (/dev/zero, or a small
// compressed file that expands to one endless line). Bytes in memory (a
// game's range) have no such limit.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/base.h"
#include "platform/platform.h"

namespace gambix {

inline constexpr std::size_t longestLine = std::size_t{64} << 20;

// Why a file with a line longer than limit cannot be read, as standard
// error tells it: "line longer than 64 MiB".
std::string lineTooLongText(std::size_t limit = longestLine);

struct TextLine {
    std::string_view text;   // the line without its line end
    std::int64_t start = 0;  // offset of the line's first byte
    std::int64_t end = 0;    // offset just after the line end
    bool endsInCrLf = false;
    // The length of the line as delivered in text mode (the LF counted).
    std::int64_t length() const { return static_cast<std::int64_t>(text.size()) + 1; }
};

class TextReader {
  public:
    TextReader();
    // A reader whose files may hold lines of at most lineLimit bytes (for
    // tests; the limit is longestLine otherwise).
    explicit TextReader(std::size_t lineLimit);

    // Opens a file (standard input for "-") for reading as text; the
    // failure when it cannot be opened (a directory cannot).
    platform::Done open(const std::string& path);

    // Reads the given bytes as text, as if they were a whole file that began
    // at baseOffset. The bytes must outlive the reader's use of them. With
    // failsAtEnd, they are what a file gave before its reading failed: the
    // reader turns failed() once it has to look past them, as it would
    // reading that file.
    void openMemory(std::span<const char> bytes, std::int64_t baseOffset, bool failsAtEnd = false);

    // The next line; false at the end of the input or on a read error.
    bool nextLine(TextLine& line) {
        if (repeat_) {
            repeat_ = false;
            line = last_;
            return true;
        }
        // The common case, kept inline: the line ends within the block.
        while (newlines_ == 0) {
            if (windowBase_ + window >= size_) return nextLineAcrossBlocks(line);
            windowBase_ += window;
            newlines_ = newlineMask(data_ + windowBase_, size_ - windowBase_);
        }
        const std::size_t at = windowBase_ + static_cast<std::size_t>(std::countr_zero(newlines_));
        newlines_ &= newlines_ - 1;
        deliver(at, at + 1, at > pos_ && data_[at - 1] == '\r', line);
        return true;
    }

    // Makes the next nextLine deliver the line just read once more.
    void unread() { repeat_ = true; }

    // True when the line after the one just read is in the block already
    // and begins with c: a look ahead that reads nothing. False tells
    // nothing either way.
    bool nextLineSurelyBeginsWith(char c) const {
        return !repeat_ && pos_ < size_ && data_[pos_] == c;
    }

    // True when reading the input failed before its end: a read error,
    // compressed data that is damaged or cut short, or a line longer than
    // the limit.
    bool failed() const { return failed_; }
    // Reading stopped at a line longer than the limit.
    bool lineTooLong() const { return lineTooLong_; }
    // Why the open or reading failed, naming the path opened: the system's
    // failure, or one whose reason is "line longer than 64 MiB"; nothing
    // when nothing failed.
    std::optional<platform::Failure> failure() const;

    // The offset just after the last line delivered.
    std::int64_t position() const { return last_.end; }

  private:
    static constexpr std::size_t window = 64;

    bool refill();
    // Stops reading when the line that begins at pos_ is already longer
    // than the limit, or turns out so when its LF is in the block.
    void checkLineAt();
    // Stops reading for good: the line at pos_ and all after it are lost.
    void stopAtLongLine();
    // Makes the LF mask start at the first unread byte.
    void restartWindow();
    // Hands out the line from pos_ up to textEnd, whose line end ends at
    // next. The line is built in registers and stored to both places: read
    // back from last_ right after its stores, it would stall the processor.
    void deliver(std::size_t textEnd, std::size_t next, bool crlf, TextLine& line) {
        const std::size_t cut = crlf ? 1 : 0;
        const TextLine made{std::string_view(data_ + pos_, textEnd - pos_ - cut),
                            blockOffset_ + static_cast<std::int64_t>(pos_),
                            blockOffset_ + static_cast<std::int64_t>(next), crlf};
        last_ = made;
        line = made;
        pos_ = next;
    }
    bool nextLineAcrossBlocks(TextLine& line);

    platform::InputStream file_;
    std::string path_;
    bool fromFile_ = false;
    ReadBlock block_;
    const char* data_ = nullptr;    // the bytes: within block_, or the caller's
    std::size_t size_ = 0;          // bytes in the block
    std::size_t pos_ = 0;           // first unread byte of the block
    std::int64_t blockOffset_ = 0;  // file offset of data_[0]
    bool eof_ = false;
    bool failed_ = false;
    bool repeat_ = false;
    bool lineTooLong_ = false;
    bool failsAtEnd_ = false;  // memory whose reading failed right after it
    std::size_t lineLimit_ = longestLine;
    std::size_t windowBase_ = 0;  // block index of the mask's bit 0
    std::uint64_t newlines_ = 0;  // LFs at or after pos_ in the window
    TextLine last_;
};

}  // namespace gambix
