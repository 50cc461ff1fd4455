// BREAK a database into parts, JOIN the parts back: the joined file must
// hold exactly the games of the original, in order, and count the same.
// Run on every PGN file of the shared corpora; files beyond a few megabytes
// are cut to their first megabytes (at a line end) to keep the sanitizer
// build affordable.
//
// BREAK writes games as read, and a reader takes a lone CR inside a line as
// an ordinary byte; JOIN turns every lone CR into a line end. So for the few
// files with lone CRs (old Mac line ends) the games to expect are those of
// the original with its line ends converted the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/databases/databases.h"
#include "commands/files/files.h"
#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

namespace fs = std::filesystem;
using testing::ConsoleCapture;
using testing::TempDir;

constexpr std::size_t sampleBytes = 3 << 20;

struct GameText {
    std::string headerLines;
    std::string moveText;
};

std::vector<GameText> readGames(const std::string& path) {
    std::vector<GameText> games;
    TextReader in;
    if (!in.open(path)) return games;
    PGNGameReader reader;
    Game read;
    while (reader.readNextGame(in, read)) {
        games.push_back({std::string(read.headers.allLines()), read.moveText});
    }
    return games;
}

// The number countGames reports in its "Found N games" line.
long countedGames(const std::string& workspace, const std::string& path) {
    ConsoleCapture capture;
    countGames(testing::commandContext(workspace), DatabasePath(path));
    const std::string& text = capture.text();
    const std::size_t at = text.find("Found ");
    if (at == std::string::npos) return -1;
    return std::stol(text.substr(at + 6));
}

std::vector<fs::path> corpusDatabases() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(*testing::corpusRoot())) {
        std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && toUpper(ext) == ".PGN") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A copy of a large file cut after the last line end within its first
// sampleBytes bytes; small files are used as they are.
std::string sampleOf(const fs::path& file, const TempDir& dir) {
    if (fs::file_size(file) <= 2 * sampleBytes) return file.string();
    std::string bytes(sampleBytes, '\0');
    std::ifstream(file, std::ios::binary)
        .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(bytes.rfind('\n') + 1);
    const std::string sample = dir.file("sample.pgn");
    testing::writeFile(sample, bytes);
    return sample;
}

// The file with CR LF and lone CR turned into LF, or the file itself when
// it holds no lone CR.
std::string lineEndsConverted(const std::string& path, const TempDir& dir) {
    const std::string bytes = testing::readFile(path);
    std::string converted;
    converted.reserve(bytes.size());
    bool loneCr = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r') {
            converted += bytes[i];
            continue;
        }
        converted += '\n';
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
        } else {
            loneCr = true;
        }
    }
    if (!loneCr) return path;
    const std::string copy = dir.file("converted.pgn");
    testing::writeFile(copy, converted);
    return copy;
}

TEST(BreakJoinRoundTrip, EveryCorpusFileComesBackGameForGame) {
    if (!testing::corpusRoot()) GTEST_SKIP() << testing::corpusMissingNotice;
    for (const fs::path& file : corpusDatabases()) {
        SCOPED_TRACE(file.string());
        TempDir dir;
        const std::string workspace = dir.path().string();
        const std::string input = sampleOf(file, dir);
        const std::string expected = lineEndsConverted(input, dir);
        const std::vector<GameText> original = readGames(expected);
        // A handful of parts for every file.
        const long perFile = std::max<long>(1, static_cast<long>(original.size()) / 7);

        const std::string parts = dir.file("parts");
        fs::create_directory(parts);
        {
            ConsoleCapture capture;
            breakCommand(DatabasePath(input), parts, perFile);
            ASSERT_EQ(capture.exitStatus(), 0) << capture.text();
        }
        const std::string joined = dir.file("joined.pgn");
        {
            ConsoleCapture capture;
            BufferedOutputFile output(joined);
            joinDirectory(testing::commandContext(workspace), parts, output, JoinOptions{});
            closeOutput(output);
            ASSERT_EQ(capture.exitStatus(), 0) << capture.text();
        }

        const std::vector<GameText> back = readGames(joined);
        ASSERT_EQ(back.size(), original.size());
        for (std::size_t i = 0; i < back.size(); ++i) {
            ASSERT_EQ(back[i].headerLines, original[i].headerLines) << "game " << i;
            ASSERT_EQ(back[i].moveText, original[i].moveText) << "game " << i;
        }
        EXPECT_EQ(countedGames(workspace, joined), countedGames(workspace, expected));
    }
}

}  // namespace
}  // namespace gambix
