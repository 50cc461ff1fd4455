/*
 * Runs an external replay script as a reference and reads what it prints. replayOracleScript finds
 * the script, probeReplayOracle tells whether it works, runReplayOracle feeds it pairs of input
 * and output paths, and parseOracleOutput splits the text of an output into games with their
 * positions. tagValue, pairingTags and standardMoves read PGN text directly, without the script,
 * to give the tags and moves on this side of a comparison. The script is started through shell
 * commands, so paths pass through quoted first.
 */
#include "support_files/replay_oracle.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "support_files/test_support.h"

namespace gambix::testing {

namespace fs = std::filesystem;

namespace {

// Makes one single-quoted shell word. A quote inside closes the word, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

// Latin-1 byte values are code points, so a byte from 0x80 up becomes two UTF-8 bytes: 0xE9 gives
// C3 A9. Tabs and line ends become blanks, which keeps a value within one tab-separated field of
// one line.
std::string latin1AsUtf8(std::string_view bytes) {
    std::string out;
    // Read as unsigned, since a negative char would pass the test for values below 0x80.
    for (unsigned char c : bytes) {
        if (c == '\t' || c == '\n' || c == '\r') {
            out += ' ';
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::optional<fs::path> replayOracleScript() {
    const fs::path script =
        fs::path(GAMBIX_SOURCE_DIR) / ".." / "shared" / "tools" / "replay-oracle";
    if (!fs::exists(script)) return std::nullopt;
    return script;
}

// Returns an empty string when the oracle works, otherwise the reason. An exit status of 0 is not
// enough: the answer must also begin with the line for the probe game's two plies.
std::string probeReplayOracle(const fs::path& script, const fs::path& folder) {
    const std::string input = (folder / "probe.pgn").string();
    const std::string output = (folder / "probe.txt").string();
    writeFile(input, "[White \"a\"]\n\n1. e4 e5 *\n");
    const std::string command =
        "bash " + quoted(script.string()) + " " + quoted(input) + " > " + quoted(output) + " 2>&1";
    // The oracle copies its script into a cache folder shared by every run,
    // so a probe made while another test starts the oracle can read a
    // half-copied script: a failed probe is tried again before the test is
    // skipped.
    int status = 0;
    std::string answer;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
        status = std::system(command.c_str());
        answer = readFile(output);
        if (status == 0 && answer.rfind("game 1 plies 2 ok", 0) == 0) return {};
    }
    return "the replay oracle could not run (exit status " + std::to_string(status) +
           "): " + answer.substr(0, 300);
}

// Runs the jobs in parallel, then checks them one by one; returns an empty string, or a message
// about the first job that fails again when rerun. Each output path gains two companions, ending
// in .err and .status.
std::string runReplayOracle(const fs::path& script,
                            const std::vector<std::pair<std::string, std::string>>& jobs,
                            const fs::path& folder) {
    const std::string list = (folder / "oracle-jobs").string();
    {
        // The stream closes at the end of this block, so the whole list is written before xargs
        // reads it.
        std::ofstream out(list, std::ios::binary);
        // xargs -0 splits at the NULs, so paths may hold blanks and quotes; -n 2 hands them on in
        // pairs, which the runner sees as $1 and $2.
        for (const auto& [input, output] : jobs) out << input << '\0' << output << '\0';
    }
    // Each job leaves its exit status beside its output.
    const std::string runner = (folder / "oracle-run.sh").string();
    // Ending with echo makes the runner itself exit with 0; an exit status of 255 would make xargs
    // stop before the remaining jobs.
    writeFile(runner, "bash " + quoted(script.string()) +
                          " \"$1\" > \"$2\" 2> \"$2.err\"; echo $? > \"$2.status\"\n");
    // hardware_concurrency may return 0 when the number is unknown; the clamp makes that 1.
    const unsigned parallel = std::clamp(std::thread::hardware_concurrency(), 1U, 4U);
    const std::string command = "xargs -0 -n 2 -P " + std::to_string(parallel) + " bash " +
                                quoted(runner) + " < " + quoted(list);
    std::system(command.c_str());
    // The oracle copies its script into its shared cache folder on every
    // start, so a run that starts while another one copies may read a
    // truncated script: it then fails, or ends at once with no output. Such
    // jobs run again one at a time; only a failure then counts.
    for (const auto& [input, output] : jobs) {
        const bool failed = readFile(output + ".status") != "0\n";
        // Empty output is suspicious only if the input has a '[' and so may hold a tagged game; an
        // input without one may give nothing.
        const bool silent =
            readFile(output).empty() && readFile(input).find('[') != std::string::npos;
        if (!failed && !silent) continue;
        const std::string again =
            "bash " + quoted(runner) + " " + quoted(input) + " " + quoted(output);
        std::system(again.c_str());
        if (readFile(output + ".status") != "0\n") {
            return "the replay oracle failed on " + input + ": " + readFile(output + ".err");
        }
    }
    return {};
}

// A line starting with "game " opens a new game, and the nonempty lines after it are its
// positions; lines before the first game are dropped. Positions are handed on as views into
// `text`, so keep it alive while the games are in use.
std::vector<OracleGame> parseOracleOutput(std::string_view text) {
    std::vector<OracleGame> games;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.rfind("game ", 0) == 0) {
            OracleGame game;
            std::vector<std::string_view> fields;
            std::size_t start = 0;
            for (std::size_t tab; (tab = line.find('\t', start)) != std::string_view::npos;
                 start = tab + 1) {
                fields.push_back(line.substr(start, tab - start));
            }
            // The last field has no tab after it, so the loop leaves it over. This also means
            // fields[0] always exists.
            fields.push_back(line.substr(start));
            // "game <n> plies <k> <status>"
            const std::string_view head = fields[0];
            // In "game 3 plies 42 ok" atoi stops at the blank after 3. " plies " is found at 6,
            // the search for the next blank starts at 13, on the 4, and finds it at 15, so the
            // status is "ok". A status with blanks in it is kept whole.
            game.number = std::atoi(std::string(head.substr(5)).c_str());
            const std::size_t plies = head.find(" plies ");
            const std::size_t status = head.find(' ', plies + 7);
            game.status = std::string(head.substr(status + 1));
            // Fields beyond the fourth tag are ignored, and a line with fewer leaves the remaining
            // tags unset.
            for (std::size_t i = 0; i < 4 && i + 1 < fields.size(); ++i) {
                game.tags[i] = std::string(fields[i + 1]);
            }
            games.push_back(std::move(game));
        } else if (!games.empty() && !line.empty()) {
            games.back().positions.push_back(line);
        }
    }
    return games;
}

// Gives nothing when no line has the tag, but an empty string for a tag with empty quotes. The
// name must match in full and in case: "White" does not match [WhiteElo "2500"], because the name
// read there runs up to the blank.
std::optional<std::string> tagValue(std::string_view headerLines, std::string_view name) {
    std::optional<std::string> value;
    std::size_t pos = 0;
    while (pos < headerLines.size()) {
        std::size_t end = headerLines.find('\n', pos);
        if (end == std::string_view::npos) end = headerLines.size();
        std::string_view line = headerLines.substr(pos, end - pos);
        pos = end + 1;
        std::size_t i = line.find('[');
        if (i == std::string_view::npos) continue;
        ++i;
        while (i < line.size() && isSpace(line[i])) ++i;
        std::size_t nameEnd = i;
        while (nameEnd < line.size() && !isSpace(line[nameEnd]) && line[nameEnd] != '"') ++nameEnd;
        if (line.substr(i, nameEnd - i) != name) continue;
        const std::size_t open = line.find('"', nameEnd);
        if (open == std::string_view::npos) continue;
        std::string text;
        for (std::size_t k = open + 1; k < line.size() && line[k] != '"'; ++k) {
            // Drops the backslash and takes the next character as it is, so an escaped quote does
            // not end the value.
            if (line[k] == '\\' && k + 1 < line.size()) ++k;
            text += line[k];
        }
        value = text;  // a later line of the same tag wins
    }
    return value;
}

std::array<std::string, 4> pairingTags(std::string_view headerLines) {
    std::array<std::string, 4> tags;
    // A tag that no line gives has the oracle's default value.
    const char* names[] = {"White", "Black", "Date", "Round"};
    const char* defaults[] = {"?", "?", "????.??.??", "?"};
    for (std::size_t i = 0; i < 4; ++i) {
        // The default stands in only for an absent tag; one given with an empty value stays empty.
        tags[i] = latin1AsUtf8(tagValue(headerLines, names[i]).value_or(defaults[i]));
    }
    return tags;
}

// Strips marks from the end only: "Nf3+!?" gives "Nf3". A token made of marks alone gives an empty
// string, which standardMoves drops.
std::string bareMove(std::string_view token) {
    while (!token.empty() &&
           std::string_view("+#!?").find(token.back()) != std::string_view::npos) {
        token.remove_suffix(1);
    }
    return std::string(token);
}

// Collects the main line's moves by syntax alone, leaving out comments, variations, `$` codes,
// move numbers and results. If `offsets` is given, one entry is appended for each move: where its
// token began in `text`, a joined move number included, so for "1.e4" it is the place of the 1.
std::vector<std::string> standardMoves(std::string_view text, std::vector<std::size_t>* offsets) {
    std::vector<std::string> moves;
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool lineStart = true;
    // Leaves i just past the next c, or at the end of the text if there is none, so an unclosed
    // '{' swallows the rest.
    auto skipTo = [&](char c) {
        while (i < n && text[i] != c) ++i;
        if (i < n) ++i;
    };
    while (i < n) {
        const char c = text[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        // A '%' hides its line only in the first column; even a blank before it clears lineStart.
        if (lineStart && c == '%') {
            skipTo('\n');
            continue;
        }
        lineStart = false;
        if (isSpace(c) || c == ')') {
            ++i;
        } else if (c == '{') {
            skipTo('}');
        } else if (c == ';') {
            skipTo('\n');
            // The line end has already been passed, so the flag must be set here for a '%' on the
            // next line to be seen.
            lineStart = true;
        } else if (c == '(') {
            // Nested variations are counted, and comments inside are skipped whole so that their
            // parentheses do not count: "(a {)} b)" ends at its last character.
            int depth = 1;
            ++i;
            while (i < n && depth > 0) {
                if (text[i] == '{') {
                    skipTo('}');
                    continue;
                }
                if (text[i] == ';') {
                    skipTo('\n');
                    continue;
                }
                if (text[i] == '(') ++depth;
                if (text[i] == ')') --depth;
                ++i;
            }
        } else if (c == '$') {
            ++i;
            while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
        } else {
            std::size_t j = i;
            // Stops at braces, parentheses and semicolons too, so "e4{good}" gives "e4" without a
            // blank between.
            while (j < n && !isSpace(text[j]) &&
                   std::string_view("{}();").find(text[j]) == std::string_view::npos) {
                ++j;
            }
            if (j == i) {  // a stray '}'
                ++i;
                continue;
            }
            std::string_view token = text.substr(i, j - i);
            const std::size_t offset = i;
            i = j;
            // A move number, alone or in front of its move.
            std::size_t digits = 0;
            while (digits < token.size() && token[digits] >= '0' && token[digits] <= '9') ++digits;
            // Digits are removed only with a dot after them: "1...Nf6" becomes "Nf6", while "0-0"
            // and "1-0" stay whole.
            if (digits > 0 && digits < token.size() && token[digits] == '.') {
                while (digits < token.size() && token[digits] == '.') ++digits;
                token.remove_prefix(digits);
            }
            while (!token.empty() && token[0] == '.') token.remove_prefix(1);
            // A lone "1." is empty by now, and a number without a dot, such as "12", falls to the
            // all_of test.
            if (token.empty() || token == "*" || token == "1-0" || token == "0-1" ||
                token == "1/2-1/2" || std::all_of(token.begin(), token.end(), [](char d) {
                    return (d >= '0' && d <= '9') || d == '.';
                })) {
                continue;
            }
            // Evaluation symbols such as "+-", "-+", "=" or "+/-".
            if (std::all_of(token.begin(), token.end(),
                            [](char d) {
                                return std::string_view("+-=/!?#").find(d) !=
                                       std::string_view::npos;
                            }) &&
                token != "--") {
                continue;
            }
            // "--" is exempt from the symbol test above and is kept as a move, since bareMove does
            // not strip '-'.
            const std::string move = bareMove(token);
            if (!move.empty()) {
                moves.push_back(move);
                if (offsets != nullptr) offsets->push_back(offset);
            }
        }
    }
    return moves;
}

}  // namespace gambix::testing
