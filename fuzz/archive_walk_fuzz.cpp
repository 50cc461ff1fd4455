// The archive walk on arbitrary archive bytes, as the commands on one
// database and JOIN walk it: every file handed to the routine lies inside
// the extraction folder and is a plain file; afterwards the workspace
// holds what it held before, and nothing was made beside it.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "commands/databases/databases.h"
#include "commands/files/files.h"
#include "fuzz_support.h"

using namespace gambix;

namespace {

std::set<std::string> entriesUnder(const std::filesystem::path& dir) {
    std::set<std::string> names;
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        names.insert(it->path().string());
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::QuietConsole quiet;
    const auto root = fuzzing::scratchDirectory();
    const std::filesystem::path workspace = root / "work" / "space";
    std::filesystem::create_directories(workspace);
    const std::filesystem::path joined = root / "joined";
    std::filesystem::create_directories(joined);
    const std::string archive = (joined / "input.zip").string();
    fuzzing::writeBytes(archive, fuzzing::asChars(data, size));
    BufferedOutputFile output(fuzzing::scratchFile("joined.pgn"));
    const auto before = entriesUnder(root);

    const std::string prefix = (workspace / "UNZIP").string();
    const CommandContext context{.workspace = workspace.string(), .console = Console::instance()};
    walkArchive(
        context, DatabasePath(archive), [&](const CommandContext&, const DatabasePath& file) {
            const std::string& path = file.opened;
            if (path.compare(0, prefix.size(), prefix) != 0 ||
                path.find("/../") != std::string::npos)
                fuzzing::fail("a file handed to the walk lies outside the extraction folder");
            struct stat st {};
            if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                fuzzing::fail("a file handed to the walk is not a plain file");
            countGames(context, file);
        });

    if (entriesUnder(root) != before) fuzzing::fail("the walk left something behind");

    joinDirectory(context, joined.string(), output, JoinOptions{});
    closeOutput(output);
    if (entriesUnder(root) != before) fuzzing::fail("JOIN left something behind");
    return 0;
}
