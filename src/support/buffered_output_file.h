// BufferedOutputFile: the one way PGN output is written.
//
// It creates (or empties) its file at construction, collects bytes in a
// large buffer and writes them out when the buffer is full, on flush and on
// close. Output files always get CR LF line ends: every LF that reaches the
// file is stored as CR LF. `write` also turns the line ends of raw text into
// LF first (CR LF, and a lone CR, each become one LF, also when a CR LF pair
// is split between two writes); `writeText` leaves CRs alone.
//
// An output whose name ends in .gz, .bz2, .xz or .zst is written compressed
// in that format (the line ends as above, before compression).
//
// A command's result goes under a temporary name and takes its place when
// the command ends (see output_placement.h); BREAK's parts are written
// directly.
//
// Nothing is reported here: a write that fails is remembered and handed
// back once, by close(), and putting the file in place hands back its own
// failure. An output destroyed without close() is closed quietly, and a
// temporary file of it removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "support/game_counter.h"
#include "support/output_placement.h"

namespace gambix {

// What happens to the CRs of the bytes written: CR LF and a lone CR become
// LF (and so CR LF in the file), or the bytes go out as they are.
enum class LineEnds { convert, keep };

// Where the bytes go: into the file named from the start, or under a
// temporary name put in its place when the output is closed.
enum class OutputMode { direct, replaceWhenClosed };

class BufferedOutputFile {
  public:
    explicit BufferedOutputFile(std::string path, OutputMode mode = OutputMode::direct);
    ~BufferedOutputFile();
    BufferedOutputFile(const BufferedOutputFile&) = delete;
    BufferedOutputFile& operator=(const BufferedOutputFile&) = delete;

    bool isOpen() const { return file_.isOpen(); }
    // The failure of the create, or the first of a write or the close;
    // nothing when none failed. A create names the file it tried (a
    // temporary file, or the path itself).
    const std::optional<platform::Failure>& failure() const { return file_.failure(); }

    // The path as given, upper-cased: the form messages show.
    const std::string& shownPath() const { return shownPath_; }
    // The path as given: the file's real name.
    const std::string& path() const { return filePath_; }
    // The file the bytes go to until the output is closed: a temporary
    // file, or the path itself.
    const std::string& writtenPath() const { return placement_.writtenPath(); }

    // Appends bytes, converting CR LF and lone CR to LF.
    void write(std::string_view data);
    // Appends bytes without converting CRs.
    void writeText(std::string_view text);

    // Appends the whole content of a file (of a compressed file, its
    // decompressed text), less a UTF-8 byte order mark in its first three
    // bytes. When the file cannot be opened, the failure (its operation
    // "open"), with nothing written; when it cannot be read to its end, the
    // failure of the read (or a line too long to be text), after appending
    // what could be read. Failures name openPath.
    platform::Done appendFile(const std::string& openPath, LineEnds lineEnds);

    // Writes the pending bytes now.
    void flush();

    // Counts the games of every byte written from now on (call it before
    // the first write), for gamesWritten.
    void startGameCount() { counting_ = used_ == 0 && !flushed_; }
    // The games in the file as written so far, counted as countGames counts
    // them; nothing without startGameCount, or when a write failed, since
    // the file may then hold less.
    std::optional<long> gamesWritten();
    // The bytes written to the file so far.
    std::int64_t bytesWritten() const { return written_; }
    // The last byte appended so far (line ends count as their LF); nothing
    // before the first.
    std::optional<char> lastByte() const { return lastByte_; }

    // Writes the pending bytes and closes the file: the first failure of a
    // write or of the close, when one failed. A second close does nothing.
    platform::Done close();
    // After close(), puts a temporary file in place, or removes it when the
    // run has failed and it holds nothing (see output_placement.h); the
    // command ends with this call. The failure names path().
    platform::Done putInPlace(bool runFailed);

  private:
    void append(std::string_view data, LineEnds lineEnds);
    void appendConverted(const char* p, const char* end);
    void appendPlain(const char* p, const char* end);
    void reserve(std::size_t n);
    void put(const char* p, std::size_t n);

    platform::OutputFile file_;
    OutputPlacement placement_;
    std::string filePath_;
    std::string shownPath_;
    std::unique_ptr<char[]> buffer_;  // left uninitialised: only bytes up to used_ count
    std::size_t used_ = 0;
    GameCounter games_;  // fed with every byte that goes to the file
    bool counting_ = false;
    bool flushed_ = false;  // bytes have gone to the file
    std::int64_t written_ = 0;
    bool skipLineFeed_ = false;  // the last converted byte was a CR
    bool closed_ = false;
    std::optional<char> lastByte_;
};

}  // namespace gambix
