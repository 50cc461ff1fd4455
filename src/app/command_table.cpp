#include "app/command_table.h"

#include <optional>

#include "app/usage.h"
#include "commands/databases/databases.h"
#include "commands/eco/eco.h"
#include "commands/files/files.h"
#include "commands/filter/filter.h"
#include "commands/help/help.h"
#include "commands/indexing/indexing.h"
#include "commands/replay/replay.h"
#include "support/support.h"

namespace gambix {

namespace {

bool runBreak(const std::string& workspace, Arguments a, const CommandRow&) {
    breakCommand(workspace, a[0], a[1], parseDecimal(a[2]));
    return true;
}

// JOIN with criteria: each PGN file the walk meets is filtered into the
// output with the whole criteria text. FILTER and JOIN stand side by side;
// only here, above both, is the one handed to the other.
JoinFileRoutine filterForJoin(const std::string& criteria) {
    return [criteria](const std::string& workspace, const std::string& path,
                      BufferedOutputFile& output) {
        filterFile(workspace, path, output, criteria, PathOrigin::found);
    };
}

bool runJoin(const std::string& workspace, Arguments a, const CommandRow& row) {
    BufferedOutputFile output(a[1], OutputMode::replaceWhenClosed);
    if (!output.isOpen()) {
        reportFailure(a[1], output.failure());
        printFailure("Could not open %s\n", a[1].c_str());
        return false;
    }
    output.startGameCount();
    JoinOptions options;
    options.recurse = row.code == CommandCode::JOINRECURSE;
    if (a.size() > 2) options.perFile = filterForJoin(a[2]);
    joinDirectory(workspace, a[0], output, options);
    countWrittenGames(workspace, output);
    closeOutput(output);
    return true;
}

bool runFilter(const std::string& workspace, Arguments a, const CommandRow&) {
    std::vector<std::string> inputs = databaseInputs(a[0]);
    if (auto reference = criteriaReferencePath(a[2])) inputs.push_back(*reference);
    if (outputIsAnInput(a[1], inputs)) return true;
    BufferedOutputFile output(a[1], OutputMode::replaceWhenClosed);
    if (output.isOpen()) {
        filterFile(workspace, a[0], output, a[2], PathOrigin::commandLine);
    } else {
        reportFailure(a[1], output.failure());
        printFailure("Error opening %s\n", a[1].c_str());
    }
    closeOutput(output);
    return true;
}

bool runStats(const std::string& workspace, Arguments a, const CommandRow&) {
    statsCommand(workspace, a[0]);
    return true;
}

bool runIndex(const std::string& workspace, Arguments a, const CommandRow&) {
    std::optional<std::string> sorted;
    if (a.size() > 1) sorted = a[1];
    indexCommand(workspace, a[0], sorted);
    return true;
}

bool runReduce(const std::string& workspace, Arguments a, const CommandRow&) {
    reduceCommand(workspace, a[0], a[1]);
    return true;
}

bool runList(const std::string& workspace, Arguments a, const CommandRow&) {
    listCommand(workspace, a[0]);
    return true;
}

bool runSetEco(const std::string& workspace, Arguments a, const CommandRow& row) {
    std::vector<std::string> inputs = databaseInputs(a[0]);
    inputs.push_back(a[2]);  // the ECO database
    if (outputIsAnInput(a[1], inputs)) return true;
    BufferedOutputFile output(a[1], OutputMode::replaceWhenClosed);
    if (output.isOpen()) {
        setEcoCodes(workspace, a[0], output, a[2], row.code == CommandCode::SETECOALL);
    } else {
        reportFailure(a[1], output.failure());
        printFailure("Error opening %s\n", a[1].c_str());
    }
    closeOutput(output);
    return true;
}

bool runTest(const std::string& workspace, Arguments a, const CommandRow&) {
    testMoveReplay(workspace, a[0], a[1]);
    return true;
}

bool runHelp(const std::string& workspace, Arguments, const CommandRow&) {
    showUsage(workspace);
    return false;
}

constexpr CommandRow rows[] = {
    {.code = CommandCode::BREAK,
     .switchText = "-b",
     .word = "break",
     .usageLine = "BREAK\tBreak up a PGN database into smaller databases",
     .minimumArguments = 3,
     .help = breakHelp,
     .run = runBreak},
    {.code = CommandCode::JOIN,
     .switchText = "-j",
     .word = "join",
     .usageLine = "JOIN\tJoin several databases into a PGN file",
     .minimumArguments = 2,
     .help = joinHelp,
     .elapsedAfterHelp = false,
     .run = runJoin},
    {.code = CommandCode::JOINRECURSE,
     .switchText = "-jr",
     .word = "joinrecurse",
     .minimumArguments = 2,
     .help = joinHelp,
     .elapsedAfterHelp = false,
     .run = runJoin},
    {.code = CommandCode::INDEX,
     .switchText = "-i",
     .word = "index",
     .usageLine = "INDEX\tGenerate an indexed PGI file from a PGN database",
     .minimumArguments = 1,
     .help = indexHelp,
     .run = runIndex},
    {.code = CommandCode::LIST,
     .switchText = "-l",
     .word = "list",
     .usageLine = "LIST\tGenerate a listing of games from a PGN database",
     .minimumArguments = 1,
     .help = listHelp,
     .run = runList},
    {.code = CommandCode::FILTER,
     .switchText = "-f",
     .word = "filter",
     .usageLine = "FILTER\tFilter down a PGN database file",
     .minimumArguments = 3,
     .help = filterHelp,
     .run = runFilter},
    {.code = CommandCode::REDUCE,
     .switchText = "-r",
     .word = "reduce",
     .usageLine = "REDUCE\tReduce by Eliminating duplicates in a PGN file",
     .minimumArguments = 2,
     .help = reduceHelp,
     .run = runReduce},
    {.code = CommandCode::REDUCEQUICK,
     .switchText = "-rq",
     .word = "reducequick",
     .minimumArguments = 2,
     .help = reduceHelp,
     .run = runReduce},
    {.code = CommandCode::STATS,
     .switchText = "-s",
     .word = "stats",
     .usageLine = "STATS\tGet Win/Loss/Draw Statistics in PGN database",
     .minimumArguments = 1,
     .help = statsHelp,
     .run = runStats},
    {.code = CommandCode::SETECO,
     .switchText = "-e",
     .word = "seteco",
     .usageLine = "SETECO\tSet ECO codes for games in PGN database",
     .minimumArguments = 3,
     .help = setEcoHelp,
     .run = runSetEco},
    {.code = CommandCode::SETECOALL,
     .switchText = "-ea",
     .word = "setecoall",
     .minimumArguments = 3,
     .help = setEcoHelp,
     .run = runSetEco},
    {.code = CommandCode::HELP,
     .switchText = "-h",
     .word = "help",
     .elapsedAfterHelp = false,
     .run = runHelp},
    {.code = CommandCode::TEST, .switchText = "-t", .minimumArguments = 2, .run = runTest},
};

}  // namespace

std::span<const CommandRow> commandTable() { return rows; }

const CommandRow* findCommand(CommandCode code) {
    for (const CommandRow& row : rows) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

}  // namespace gambix
