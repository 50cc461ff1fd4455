// Part files: what one task of a run cut into tasks hands to the merge.
//
// A part file begins with the line "gambix part 1", then holds records to
// its end, each a name and a value: the name's length (u32), the name, the
// value's length (u64), the value, the numbers little-endian. A value of
// any size is written as several records of the same name, in order, so
// neither side ever holds more than one record in memory.
//
// PartWriter writes a part under a temporary name beside it and renames it
// into place on finish, so that a part is there whole or not at all (a
// task run again writes it again); the temporary file goes away if the run
// is stopped. PartReader reads the records back in order.
//
// PartEncoder and PartDecoder put numbers and texts into a record's value
// and take them out again; a decoder that meets the end of its value too
// soon remembers it (broken) and hands out zeros from then on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace gambix {

class PartWriter {
  public:
    PartWriter() = default;
    // A part never finished leaves nothing behind.
    ~PartWriter();
    PartWriter(const PartWriter&) = delete;
    PartWriter& operator=(const PartWriter&) = delete;

    // Creates the temporary file beside path; its failure otherwise.
    platform::Done open(const std::string& path);
    // Appends one record.
    void add(std::string_view name, std::string_view value);
    // Appends the content of a file as records of one name; the failure of
    // reading it (the part is then no good).
    platform::Done addFile(std::string_view name, const std::string& path);
    // Writes everything out, closes the file and renames it onto the part's
    // path; the first failure of all that.
    platform::Done finish();

  private:
    void flush();

    platform::OutputFile file_;
    platform::TemporaryPath temporary_;
    std::string path_;
    std::string buffer_;
};

class PartReader {
  public:
    platform::Done open(const std::string& path);
    // The next record; false at the end of the file or when it is not a
    // part (see broken()).
    bool next(std::string& name, std::string& value);
    // The file is not a part, or ends inside a record, or could not be read.
    bool broken() const { return broken_; }
    const std::string& path() const { return path_; }

  private:
    bool fill(std::size_t n);

    platform::InputFile file_;
    std::string path_;
    std::string pending_;
    std::size_t at_ = 0;
    bool started_ = false;
    bool broken_ = false;
};

class PartEncoder {
  public:
    PartEncoder& number(std::int64_t n);
    PartEncoder& text(std::string_view text);
    const std::string& bytes() const { return bytes_; }
    void clear() { bytes_.clear(); }

  private:
    std::string bytes_;
};

class PartDecoder {
  public:
    explicit PartDecoder(std::string_view bytes) : bytes_(bytes) {}
    std::int64_t number();
    std::string text();
    bool broken() const { return broken_; }
    bool atEnd() const { return at_ == bytes_.size(); }

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool broken_ = false;
};

}  // namespace gambix
