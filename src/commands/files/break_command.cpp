// BREAK: splits one PGN database into numbered files of a fixed number of
// games each, the last file holding the rest.
#include <cstdint>
#include <memory>

#include "commands/databases/databases.h"
#include "commands/files/files.h"
#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

namespace {

// Up to four characters of the file name (after the last separator), cut
// before its first '.': OPENINGS.PGN gives OPEN, MY.GAMES.PGN gives MY.
std::string baseNameOf(const std::string& shownPath) {
    const std::size_t slash = shownPath.rfind(platform::pathSeparator);
    std::string name = slash == std::string::npos ? shownPath : shownPath.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    return name.substr(0, 4);
}

// The name of part file number n: at least four digits, zero-padded; in
// the current directory when the output directory is exactly ".".
std::string partFileName(const std::string& outputDirectory, const std::string& baseName,
                         std::int64_t number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    std::string name = baseName + digits + ".pgn";
    if (outputDirectory == ".") return name;
    return outputDirectory + platform::pathSeparator + name;
}

// Creates a part file. Creating it over the input itself would destroy the
// games not yet read, so that counts as a file that cannot be created.
std::unique_ptr<BufferedOutputFile> createPart(const std::string& name,
                                               const std::string& inputPath) {
    if (platform::sameFile(name, inputPath)) {
        printFailure("Error opening output file %s\n", name.c_str());
        return nullptr;
    }
    return openOutput(name, OutputMode::direct, {"Error opening output file ", "\n"});
}

}  // namespace

void breakCommand(const DatabasePath& input, const std::string& outputDirectory,
                  long gamesPerFile) {
    if (gamesPerFile < 1) {
        printFailure("The number of games per file must be at least 1.\n");
        return;
    }
    if (!checkDatabaseAccess(input, PathName::named)) return;
    const std::string& inputPath = input.opened;
    const std::string& shown = input.shown;
    if (isArchivePath(shown)) {
        printFailure("This functionality is not supported for ZIP files.\n");
        return;
    }
    TextReader in;
    if (const platform::Done opened = in.open(inputPath); !opened) {
        reportFailure(inputPath, opened.failure());
        printFailure("Error opening %s\n", shown.c_str());
        return;
    }
    const std::string baseName = baseNameOf(shown);

    std::int64_t fileNumber = 0;
    std::string partName = partFileName(outputDirectory, baseName, fileNumber);
    std::unique_ptr<BufferedOutputFile> part = createPart(partName, inputPath);
    if (!part) return;

    const auto status = platform::fileStatus(inputPath);
    printMessage("Breaking up file %s (%ld bytes)...\n", shown.c_str(),
                 static_cast<long>(status ? status->size : 0));

    long gamesInFile = 0;
    PGNGameReader reader;
    Game game;
    while (reader.readNextGameText(in, game)) {
        if (gamesInFile == gamesPerFile) {
            printMessage("\rFinished writing all games written to %s (%ld of %ld)\n",
                         partName.c_str(), gamesInFile, gamesPerFile);
            gamesInFile = 0;
            closeOutput(*part);
            ++fileNumber;
            partName = partFileName(outputDirectory, baseName, fileNumber);
            part = createPart(partName, inputPath);
            if (!part) return;
        }
        if (gamesInFile % 100 == 0) {
            printMessage("\rWriting games to %s... (%ld of %ld)", partName.c_str(), gamesInFile,
                         gamesPerFile);
        }
        ++gamesInFile;
        writeGame(game, *part);
    }
    closeOutput(*part);
    printMessage("\rFinished writing all games written to %s (%ld of %ld)\n", partName.c_str(),
                 gamesInFile, gamesPerFile);
    reportReadFailure(in, input, PathName::shown);
}

}  // namespace gambix
