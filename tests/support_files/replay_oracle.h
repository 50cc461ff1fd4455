// The replay oracle (../shared/tools/replay-oracle beside the project): an
// independent implementation of the rules of chess that prints, per game,
// the placement after every half-move. Helpers to run it, read its output,
// and read a move text the way the PGN standard does, for the tests that
// compare the position engine with it.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gambix::testing {

// The oracle's launcher, or nothing when it is not beside the project.
std::optional<std::filesystem::path> replayOracleScript();

// Runs the oracle once on a small game in the folder (which installs its
// dependency on first use). Empty when it ran and answered as expected,
// otherwise what went wrong.
std::string probeReplayOracle(const std::filesystem::path& script,
                              const std::filesystem::path& folder);

// Runs the oracle on each (input, output) pair, a few at a time. Empty on
// success, otherwise what went wrong.
std::string runReplayOracle(const std::filesystem::path& script,
                            const std::vector<std::pair<std::string, std::string>>& jobs,
                            const std::filesystem::path& folder);

// One game as the oracle reports it. The views point into the output text.
struct OracleGame {
    int number = 0;
    std::string status;               // "ok", "illegal <SAN>", "illegal start-position"
    std::array<std::string, 4> tags;  // White, Black, Date, Round (as UTF-8)
    std::vector<std::string_view> positions;
};

std::vector<OracleGame> parseOracleOutput(std::string_view text);

// The tags the oracle pairs games by (White, Black, Date, Round), read from
// header lines the way a PGN reader does, bytes taken as Latin-1 and given
// as UTF-8, tabs and line ends as blanks; a tag no line gives has the
// oracle's default ("?", or "????.??.??" for the date).
std::array<std::string, 4> pairingTags(std::string_view headerLines);

// The value of a tag in header lines, if a line names it.
std::optional<std::string> tagValue(std::string_view headerLines, std::string_view name);

// The moves of the main line as the PGN standard reads a move text:
// comments ({...}, ; to the line end, % lines), variations (nested),
// numeric annotation glyphs, move numbers and results left out; check and
// annotation marks are cut from each move. offsets, when given, receives
// the offset of each move in the text.
std::vector<std::string> standardMoves(std::string_view moveText,
                                       std::vector<std::size_t>* offsets = nullptr);

// A move token without its trailing check and annotation marks.
std::string bareMove(std::string_view token);

}  // namespace gambix::testing
