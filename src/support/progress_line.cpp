/*
 * Counts work from several threads without a lock and lets whichever call finds the redraw time
 * reached draw the line. advance and reach update done_, then drawWhenDue checks the clock and
 * takes drawing_ only if it is free, so workers never queue up to draw. Off a terminal, advance,
 * reach and end return at once.
 */
#include "support/progress_line.h"

#include <algorithm>
#include <utility>

#include "platform/platform.h"
#include "support/console.h"

namespace gambix {

ProgressLine::ProgressLine(Console& console, std::string phase, std::int64_t total)
    : ProgressLine(console, std::move(phase), total,
                   {console.onTerminal(), [] { return platform::monotonicMilliseconds(); }}) {}

ProgressLine::ProgressLine(Console& console, std::string phase, std::int64_t total,
                           ProgressSetting setting)
    : console_(console), phase_(std::move(phase)), total_(total), setting_(std::move(setting)) {
    if (!setting_.terminal) return;
    due_ = setting_.milliseconds() + quietMilliseconds;
    textsSeen_ = console_.textsPrinted();
}

void ProgressLine::advance(std::int64_t count) {
    if (!setting_.terminal) return;
    done_.fetch_add(count, std::memory_order_relaxed);
    drawWhenDue();
}

void ProgressLine::reach(std::int64_t done) {
    if (!setting_.terminal) return;
    std::int64_t before = done_.load(std::memory_order_relaxed);
    // A failed exchange reloads before, so the loop stops once another thread has got further:
    // with 500 stored, reach(400) changes nothing.
    while (before < done && !done_.compare_exchange_weak(before, done, std::memory_order_relaxed)) {
    }
    drawWhenDue();
}

void ProgressLine::drawWhenDue() {
    if (ended_.load(std::memory_order_relaxed)) return;
    const std::int64_t now = setting_.milliseconds();
    if (now < due_.load(std::memory_order_relaxed)) return;
    const std::unique_lock lock(drawing_, std::try_to_lock);
    // ended_ and due_ are looked at again under the lock, as another thread may have drawn or
    // ended the line since the first checks.
    if (!lock.owns_lock() || ended_ || now < due_) return;
    due_ = now + redrawMilliseconds;
    const std::uint64_t texts = console_.textsPrinted();
    if (texts != textsSeen_) {
        // The step printed something since the last look: it shows how far
        // it is itself.
        textsSeen_ = texts;
        return;
    }
    const std::int64_t done = done_.load(std::memory_order_relaxed);
    std::string line = phase_ + ": " + std::to_string(done);
    if (total_ > 0) {
        // The percentage is capped: 120 done of 100 shows 100%.
        line += " of " + std::to_string(total_) + " (" +
                std::to_string(std::min<std::int64_t>(done, total_) * 100 / total_) + "%)";
    }
    console_.drawProgress(line);
    shown_ = true;
}

void ProgressLine::end() {
    // The exchange makes the destructor's call harmless after an explicit end; the lock then waits
    // for a drawing under way, so the wipe comes after it.
    if (!setting_.terminal || ended_.exchange(true)) return;
    const std::lock_guard lock(drawing_);
    // The console knows whether other text has wiped the line already.
    if (shown_) console_.wipeProgress();
}

}  // namespace gambix
