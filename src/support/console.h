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

    std::string pending_;
    std::string format_;
    std::string* sink_ = nullptr;
    bool terminal_ = false;
    bool toStandardError_ = false;
    std::int64_t lastFlush_ = 0;
    ExitStatus status_ = ExitStatus::success;
    bool outputFailed_ = false;  // reported once; later writes are still tried
};

// Shorthands for Console::instance().printMessage.
void printMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints a message that reports a failure and marks the run as failed.
void printFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace gambix
