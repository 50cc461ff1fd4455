#include "commands/indexing/survivor_copy.h"

#include <algorithm>
#include <bit>

#include "base/base.h"

namespace gambix {

// A game read from its range is its header lines (the lines from the
// first that begin with '['), the move text from the first non-empty line
// after them, up to the range's end unless an empty line or a line that
// begins with '[' ends it sooner, each line with an LF. Written with line
// ends converted, that is the range's own bytes, plus one line end, when:
// every CR is half of a CR LF (or the range's last byte), the header lines
// are followed by exactly one empty line, and every line from the next on
// is neither empty nor begins with '['. The range is scanned 64 bytes at a
// time; only the header lines are looked at one by one.
bool copiesAsRead(std::string_view range) {
    const char* p = range.data();
    const std::size_t n = range.size();
    if (n < 2 || p[0] != '[' || (p[n - 1] != '\n' && p[n - 1] != '\r')) return false;
    bool lineStartCarried = true;  // the range's first byte begins a line
    bool crCarried = false;        // the last window ended in a CR
    bool inHeaders = true;
    bool moveLine = false;  // a line after the empty line
    for (std::size_t base = 0; base < n; base += 64) {
        const char* w = p + base;
        const std::size_t m = std::min<std::size_t>(64, n - base);
        const std::uint64_t lastBit = std::uint64_t{1} << (m - 1);
        const std::uint64_t valid = m == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << m) - 1;
        const std::uint64_t lf = byteMask(w, m, '\n');
        const std::uint64_t cr = byteMask(w, m, '\r');
        const std::uint64_t bracket = byteMask(w, m, '[');
        if (crCarried && (lf & 1) == 0) return false;
        // A CR in the window's last byte is settled by the next window, or
        // is the range's last byte.
        if ((cr & ~(lf >> 1) & ~lastBit) != 0) return false;
        crCarried = (cr & lastBit) != 0 && base + m < n;
        std::uint64_t starts = ((lf << 1) | (lineStartCarried ? 1 : 0)) & valid;
        lineStartCarried = (lf & lastBit) != 0;
        while (inHeaders && starts != 0) {
            const std::uint64_t at = starts & -starts;
            starts &= starts - 1;
            if ((bracket & at) != 0) continue;
            // The empty line after the headers: an LF, or a CR (of a CR LF,
            // since lone CRs are refused) that is not the range's last byte.
            if ((lf & at) == 0 &&
                ((cr & at) == 0 || base + static_cast<std::size_t>(std::countr_zero(at)) + 1 == n))
                return false;
            inHeaders = false;
        }
        if (inHeaders) continue;
        if ((starts & (lf | cr | bracket)) != 0) return false;
        if (starts != 0) moveLine = true;
    }
    return !inHeaders && moveLine;
}

namespace {

// What a game's output has after the bytes of its range: one line end,
// preceded by the LF of a range that ends within a CR LF.
std::string_view lineEndAfter(std::string_view range) {
    return range.back() == '\r' ? std::string_view("\n\n") : std::string_view("\n");
}

// Whether the bytes between two neighbouring games are what the first's
// output has after its range: an LF to end its last line when that ends
// in a CR, then one empty line.
bool gapIsOneEmptyLine(std::string_view range, std::string_view gap) {
    if (range.back() == '\r') {
        if (gap.empty() || gap.front() != '\n') return false;
        gap.remove_prefix(1);
    }
    return gap == "\n" || gap == "\r\n";
}

constexpr std::int64_t longestGap = 3;

// Runs read in one go at most: enough to keep every thread reading.
constexpr std::size_t runsAtOnce = 4096;

}  // namespace

SurvivorCopier::SurvivorCopier(platform::InputFile& pgn, BufferedOutputFile& output,
                               std::int64_t bufferBytes)
    : pgn_(pgn), output_(output), bufferBytes_(std::max<std::int64_t>(bufferBytes, 1)) {}

void SurvivorCopier::write(std::int64_t start, std::int64_t end) {
    if (runFrom_ < games_.size()) {
        const std::int64_t gap = start - games_.back().second;
        if (gap < 1 || gap > longestGap || end - games_[runFrom_].first > bufferBytes_ / 2)
            endRun();
    }
    games_.emplace_back(start, end);
}

void SurvivorCopier::finish() {
    endRun();
    writeRuns();
}

// A run ends; the runs are read when their bytes fill half the buffer
// (a run is at most the other half, unless one game is longer), or when
// there are enough of them to share out among the threads.
void SurvivorCopier::endRun() {
    if (runFrom_ == games_.size()) return;
    const std::int64_t first = games_[runFrom_].first;
    const std::int64_t span = std::max<std::int64_t>(games_.back().second - first, 0);
    runs_.push_back({runFrom_, games_.size(), pending_, first, span});
    pending_ += static_cast<std::size_t>(span);
    runFrom_ = games_.size();
    if (pending_ > static_cast<std::size_t>(bufferBytes_) || runs_.size() >= runsAtOnce)
        writeRuns();
}

void SurvivorCopier::writeAsRead(std::string_view bytes, std::int64_t start) {
    if (!bytes.empty() &&
        reader_.readGameBytes(std::span<const char>(bytes.data(), bytes.size()), start, game_)) {
        writeGame(game_.headers.allLines(), game_.moveText, output_, LineEnds::convert);
    } else {
        // A range that can no longer be read is written as an empty game.
        writeGame({}, {}, output_, LineEnds::convert);
    }
}

// Each run's bytes are read at once, the runs on every thread (in index
// order they are mostly far apart in the file, each its own read); the
// games that copy as read go out in pieces of neighbours, the others one
// by one.
void SurvivorCopier::writeRuns() {
    if (runs_.empty()) return;
    buffer_.resize(pending_);
    got_.assign(runs_.size(), 0);
    platform::parallelFor(workerThreads(), runs_.size(), 64, [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            const Run& run = runs_[k];
            if (run.span <= 0 || run.first < 0) continue;
            const platform::Result<std::size_t> read = pgn_.readAtFromAnyThread(
                buffer_.data() + run.at, static_cast<std::size_t>(run.span), run.first);
            if (read) got_[k] = *read;
        }
    });
    for (std::size_t k = 0; k < runs_.size(); ++k) writeRun(k);
    runs_.clear();
    games_.clear();
    runFrom_ = 0;
    pending_ = 0;
    if (buffer_.capacity() > static_cast<std::size_t>(bufferBytes_) * 2) {
        buffer_ = std::vector<char>();
    }
}

void SurvivorCopier::writeRun(std::size_t k) {
    const Run& run = runs_[k];
    const std::int64_t first = run.first;
    const std::size_t got = got_[k];
    const std::string_view all(buffer_.data() + run.at, got);
    std::size_t pieceFrom = 0;
    std::size_t pieceTo = 0;
    std::string_view pieceEnd;  // the piece's last game
    const auto writePiece = [&] {
        if (pieceEnd.empty()) return;
        output_.write(all.substr(pieceFrom, pieceTo - pieceFrom));
        output_.write(lineEndAfter(pieceEnd));
        pieceEnd = {};
    };
    for (std::size_t g = run.firstGame; g < run.endGame; ++g) {
        const auto [start, end] = games_[g];
        const auto from = static_cast<std::size_t>(start - first);
        const auto to = static_cast<std::size_t>(std::max(end, start) - first);
        if (start < first || end <= start || to > got) {
            writePiece();
            writeAsRead({}, start);
            continue;
        }
        const std::string_view game = all.substr(from, to - from);
        if (!copiesAsRead(game)) {
            writePiece();
            writeAsRead(game, start);
            continue;
        }
        if (pieceEnd.empty() || !gapIsOneEmptyLine(pieceEnd, all.substr(pieceTo, from - pieceTo))) {
            writePiece();
            pieceFrom = from;
        }
        pieceTo = to;
        pieceEnd = game;
    }
    writePiece();
}

}  // namespace gambix
