/*
 * Messages and a command's data gather in two buffers and leave through flush. A message is
 * formatted, then passes emit, which drops progress texts in quiet mode, wipes a drawn progress
 * line and counts the text, and write, which appends it and decides whether to flush now. Data
 * skips emit and waits until its buffer is full or something else flushes. While a sink is set,
 * both go into that string instead. The exit status is kept alongside, and a failed write
 * overrides it.
 */
#include "support/console.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "support/system_error.h"

namespace gambix {

namespace {
constexpr std::size_t flushSize = 1 << 16;
constexpr std::int64_t terminalFlushMilliseconds = 100;
}  // namespace

Console& Console::instance() {
    static Console console;
    return console;
}

Console::Console() : terminal_(platform::standardOutputIsTerminal()) { format_.resize(1024); }

// The console lives until the program ends; what it still holds then is
// written out.
Console::~Console() { flush(); }

void Console::printMessageV(const char* format, va_list args) {
    va_list again;
    // The first vsnprintf uses up args, so the copy for a second pass has to be taken before it.
    va_copy(again, args);
    int n = std::vsnprintf(format_.data(), format_.size(), format, args);
    // The length returned leaves out the closing NUL, so a message of exactly 1024 characters does
    // not fit the initial 1024 bytes and is formatted again into 1025. The buffer keeps the larger
    // size.
    if (n >= 0 && static_cast<std::size_t>(n) >= format_.size()) {
        format_.resize(static_cast<std::size_t>(n) + 1);
        n = std::vsnprintf(format_.data(), format_.size(), format, again);
    }
    va_end(again);
    if (n > 0) emit(std::string_view(format_.data(), static_cast<std::size_t>(n)));
}

void Console::printMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    printMessageV(format, args);
    va_end(args);
}

void Console::putText(std::string_view text) { emit(text); }

void Console::printGameLine(const char* format, ...) {
    if (quiet_) return;
    va_list args;
    va_start(args, format);
    printMessageV(format, args);
    va_end(args);
}

void Console::putData(std::string_view text) {
    if (sink_ != nullptr) {
        sink_->append(text);
        return;
    }
    data_.append(text);
    if (data_.size() >= flushSize) flush();
}

void Console::sendMessagesToStandardError() {
    // What is already pending belongs to the old stream, so it goes out before the switch.
    flush();
    toStandardError_ = true;
    terminal_ = platform::standardErrorIsTerminal();
}

void Console::emit(std::string_view text) {
    if (quiet_) {
        const bool progress =
            !text.empty() && text.front() == '\r' && text.find('\n') == std::string_view::npos;
        // The line end that closes a dropped progress text is dropped with it: after "\r50%" a
        // lone "\n" vanishes, but a second "\n" is printed.
        const bool endsDropped = progressDropped_ && text == "\n";
        progressDropped_ = progress;
        if (progress || endsDropped) return;
    }
    if (progressWidth_ > 0) wipeProgress();
    textsPrinted_.fetch_add(1, std::memory_order_relaxed);
    write(text);
}

void Console::drawProgress(std::string_view line) {
    if (quiet_) return;
    std::string text = "\r";
    text.append(line);
    // The padding covers what a longer line left: a 12-byte line over a width of 20 gets 8 spaces.
    // The width stays at 20, so a later wipe still clears the whole stretch.
    if (line.size() < progressWidth_) text.append(progressWidth_ - line.size(), ' ');
    progressWidth_ = std::max(progressWidth_, line.size());
    write(text);
    flush();
}

void Console::wipeProgress() {
    if (progressWidth_ == 0) return;
    std::string text = "\r";
    text.append(progressWidth_, ' ');
    text.append("\r");
    // The wipe goes through write, not emit, so it neither calls itself again nor counts as a
    // printed text.
    progressWidth_ = 0;
    write(text);
    flush();
}

void Console::write(std::string_view text) {
    if (sink_ != nullptr) {
        sink_->append(text);
        return;
    }
    pending_.append(text);
    if (pending_.size() >= flushSize) {
        flush();
    } else if (terminal_) {
        // Progress lines (rewritten in place after a CR) come fast and are
        // shown at most every tenth of a second; every other message is
        // shown at once, as a long step may follow it.
        const bool progress =
            !text.empty() && text.front() == '\r' && text.find('\n') == std::string_view::npos;
        if (!progress ||
            platform::monotonicMilliseconds() - lastFlush_ >= terminalFlushMilliseconds)
            flush();
    }
}

void Console::flush() {
    if (!data_.empty()) {
        const platform::Done written = platform::writeStandardOutput(data_.data(), data_.size());
        if (!written && !outputFailed_) {
            outputFailed_ = true;
            reportFailure(written.failure());
        }
        // The buffer is emptied even when the write failed, so lost bytes are not tried again.
        data_.clear();
    }
    if (!pending_.empty()) {
        const platform::Done written =
            toStandardError_ ? platform::writeStandardErrorBytes(pending_.data(), pending_.size())
                             : platform::writeStandardOutput(pending_.data(), pending_.size());
        if (!written && !outputFailed_) {
            outputFailed_ = true;
            reportFailure(written.failure());
        }
    }
    pending_.clear();
    if (terminal_) lastFlush_ = platform::monotonicMilliseconds();
}

void Console::markFailure() {
    // A usage error already recorded keeps its status 2.
    if (status_ == ExitStatus::success) status_ = ExitStatus::failure;
}

void Console::markUsageError() { status_ = ExitStatus::usageError; }

void Console::captureInto(std::string* sink) {
    // Text pending from before the capture still goes to the real stream; a null sink ends the
    // capture.
    flush();
    sink_ = sink;
}

void printMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Console::instance().printMessageV(format, args);
    va_end(args);
}

void printFailure(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Console::instance().printMessageV(format, args);
    va_end(args);
    Console::instance().markFailure();
}

}  // namespace gambix
