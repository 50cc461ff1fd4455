// Console: the one output object of the program, through which every
// message goes to standard output (to standard error when an output of
// the run is standard output).
//
// Output is buffered in full when standard output is a pipe or a file (a
// listing may run to millions of lines); on a terminal, what has been
// printed is written out at most every tenth of a second, so progress lines
// show as they come. Everything is written out before the program exits.
//
// The console also keeps the run's exit status: 0 unless a command reports
// that it could not do what it was asked (1) or the command line was wrong
// (2).
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

namespace gambix {

enum class ExitStatus { success = 0, failure = 1, usageError = 2 };

class Console {
  public:
    static Console& instance();

    // From now on every message goes to standard error: an output of the
    // run is standard output, which must carry nothing but its bytes.
    void sendMessagesToStandardError();

    // Formats by the printf rules (of any length) and prints the result.
    void printMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void printMessageV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    // Prints a text as it stands.
    void putText(std::string_view text);
    // Writes a command's data (its JSON lines) to standard output, where
    // no message goes while there is such data.
    void putData(std::string_view text);
    void flush();

    void markFailure();
    void markUsageError();
    // A failed write to standard output makes the run fail, whatever else
    // happened (a usage error included).
    int exitStatus() const {
        return static_cast<int>(outputFailed_ ? ExitStatus::failure : status_);
    }
    // The run would end with status 1 now.
    bool runFailed() const { return exitStatus() == static_cast<int>(ExitStatus::failure); }

    // True when standard output is a terminal (and the output is not
    // captured).
    bool onTerminal() const { return terminal_ && sink_ == nullptr; }
    // From now on the output is treated as a file, whatever it was (a
    // task's output is captured into one): no progress lines, full
    // buffering.
    void leaveTerminal() { terminal_ = false; }
    // A progress line (see progress_line.h): drawn over the line it is on
    // (a CR, the text, spaces over what a longer one before it left) and
    // shown at once. It stays until wipeProgress, or until anything else
    // is printed, which wipes it first so that the text starts on a clean
    // line.
    void drawProgress(std::string_view line);
    void wipeProgress();
    // How many texts other than progress lines have been printed; may be
    // read on any thread.
    std::uint64_t textsPrinted() const { return textsPrinted_.load(std::memory_order_relaxed); }

    // Tests: collect output in a string instead of standard output, and
    // start again from a clean exit status.
    void captureInto(std::string* sink);
    void resetStatus() {
        status_ = ExitStatus::success;
        outputFailed_ = false;
    }

  private:
    Console();
    ~Console();
    void emit(std::string_view text);
    void write(std::string_view text);

    std::string pending_;
    std::string data_;  // for standard output when messages go to standard error
    std::string format_;
    std::string* sink_ = nullptr;
    bool terminal_ = false;
    bool toStandardError_ = false;
    std::int64_t lastFlush_ = 0;
    ExitStatus status_ = ExitStatus::success;
    bool outputFailed_ = false;      // reported once; later writes are still tried
    std::size_t progressWidth_ = 0;  // of the progress line on screen; 0 for none
    std::atomic<std::uint64_t> textsPrinted_ = 0;
};

// Shorthands for Console::instance().printMessage.
void printMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints a message that reports a failure and marks the run as failed.
void printFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace gambix
