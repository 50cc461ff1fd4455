// ProgressLine: how far a long step of a command is (its name, the work
// done and the whole of it), shown on a line of the terminal that is
// redrawn in place: "Sorting the index: 52000 of 100000 (52%)".
//
// The line is for a person watching: it is shown only when standard output
// is a terminal, not before the step has run for quietMilliseconds, at most
// once every redrawMilliseconds, and never while the step prints messages
// of its own (a step that speaks for itself needs no line). It is wiped
// when the step ends, or as soon as anything else is printed, so the next
// message starts on a clean line. When standard output is not a terminal
// nothing at all is printed: output to pipes and files stays byte for byte
// what it is without the line.
//
// The line goes to the console it is given. advance and reach may be called
// on any thread, several at once; the line is drawn by whichever call finds
// it due, so nothing else may print on another thread meanwhile (the
// threads of a step print nothing).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace gambix {

class Console;

// Where a progress line looks for whether and when to show itself.
struct ProgressSetting {
    bool terminal = false;
    std::function<std::int64_t()> milliseconds;  // a monotonic clock
};

class ProgressLine {
  public:
    static constexpr std::int64_t quietMilliseconds = 2000;
    static constexpr std::int64_t redrawMilliseconds = 250;

    // A step begins now; total is the work it will do (0 when unknown:
    // then only the work done is shown). Shown when the console is on a
    // terminal, by the monotonic clock; tests give a setting of their own.
    ProgressLine(Console& console, std::string phase, std::int64_t total);
    ProgressLine(Console& console, std::string phase, std::int64_t total, ProgressSetting setting);
    ~ProgressLine() { end(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // count more of the work is done.
    void advance(std::int64_t count);
    // The work done so far is done (never less than before).
    void reach(std::int64_t done);
    // The step is over: its line, if shown, is wiped; nothing more is
    // drawn. Called once no thread advances the line any more.
    void end();

  private:
    void drawWhenDue();

    Console& console_;
    const std::string phase_;
    const std::int64_t total_;
    const ProgressSetting setting_;
    std::atomic<std::int64_t> done_ = 0;
    std::atomic<std::int64_t> due_ = 0;  // the clock's time of the next look
    std::atomic<bool> ended_ = false;
    std::mutex drawing_;
    std::uint64_t textsSeen_ = 0;  // the console's count at the last look
    bool shown_ = false;
};

}  // namespace gambix
