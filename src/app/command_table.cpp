/*
 * Binds each command switch to the routine that runs it. dispatchCommand finds a row, checks the
 * argument count against it and calls its run routine with the arguments after the switch. The
 * routines turn those strings into paths, queries and output files, then hand over to the
 * command's own code. Their result only says whether the elapsed time is printed, so true does not
 * mean the command succeeded.
 */
#include "app/command_table.h"

#include <optional>
#include <utility>

#include "app/usage.h"
#include "commands/databases/databases.h"
#include "commands/eco/eco.h"
#include "commands/files/files.h"
#include "commands/filter/filter.h"
#include "commands/help/help.h"
#include "commands/indexing/indexing.h"
#include "commands/replay/replay.h"
#include "commands/validate/validate.h"
#include "support/support.h"

namespace gambix {

namespace {

// Every database path enters here, as typed.
bool runBreak(const CommandContext&, Arguments a, const CommandRow&) {
    // The row's minimum of 3 arguments is what makes a[2] valid here; the other routines index on
    // the same terms.
    breakCommand(DatabasePath(a[0]), a[1], parseDecimal(a[2]));
    return true;
}

// JOIN with criteria: each PGN file the walk meets is filtered into the
// output with the criteria, read once for the whole walk. FILTER and JOIN
// stand side by side; only here, above both, is the one handed to the other.
JoinFileRoutine filterForJoin(FilterQuery query) {
    // The routine owns its query, because it is called after this function has returned.
    return [query = std::move(query)](const CommandContext& context, const DatabasePath& path,
                                      BufferedOutputFile& output) {
        filterFile(context, path, output, query, PathOrigin::found);
    };
}

// Serves both JOIN and JOINRECURSE, which differ only in options.recurse.
bool runJoin(const CommandContext& context, Arguments a, const CommandRow& row) {
    // Criteria start after the directory and the output. The bound keeps the offset inside the
    // span, and with just two arguments the query is parsed from nothing.
    const FilterQuery query = parseQuery(a.subspan(std::min<std::size_t>(a.size(), 2)));
    // Checked before openOutput, so a refused query leaves the output file unopened. JOIN without
    // criteria skips the check.
    if (!query.empty() && !isSingleClassic(query) && !checkCombinedQuery(query)) return true;
    const auto output = openOutput(a[1], OutputMode::replaceWhenClosed, {"Could not open ", "\n"});
    // JOIN prints no elapsed time when its output cannot be opened; FILTER and SETECO return true
    // there and do print it.
    if (!output) return false;
    // Counting has to start before the first game is written, and countWrittenGames needs the
    // output still open.
    output->startGameCount();
    JoinOptions options;
    options.recurse = row.code == CommandCode::JOINRECURSE;
    // Without criteria perFile stays unset, and filterFile is not involved.
    if (!query.empty()) options.perFile = filterForJoin(query);
    joinDirectory(context, a[0], *output, options);
    countWrittenGames(context, *output);
    closeOutput(*output);
    return true;
}

bool runFilter(const CommandContext& context, Arguments a, const CommandRow&) {
    const FilterQuery query = parseQuery(a.subspan(2));
    // Criteria that cannot run are told before anything is created; one
    // criterion of the first four kinds runs as it always has.
    if (!isSingleClassic(query) && !checkCombinedQuery(query)) return true;
    // The files the query itself names count as inputs too, so the output is compared with them as
    // well as with the database.
    std::vector<std::string> inputs = databaseInputs(a[0]);
    for (std::string& input : queryInputs(query)) inputs.push_back(std::move(input));
    // This must come before openOutput, so that a file still to be read is not opened for writing.
    if (outputIsAnInput(a[1], inputs)) return true;
    const auto output = openOutput(a[1], OutputMode::replaceWhenClosed, {"Error opening ", "\n"});
    if (!output) return true;
    // Marks the path as typed by the user, where the JOIN walk passes PathOrigin::found.
    filterFile(context, DatabasePath(a[0]), *output, query, PathOrigin::commandLine);
    closeOutput(*output);
    return true;
}

bool runStats(const CommandContext& context, Arguments a, const CommandRow&) {
    statsCommand(context, DatabasePath(a[0]));
    return true;
}

// The second argument is optional; without it sorted stays empty and indexCommand gets no output
// name.
bool runIndex(const CommandContext&, Arguments a, const CommandRow&) {
    std::optional<std::string> sorted;
    if (a.size() > 1) sorted = a[1];
    indexCommand(DatabasePath(a[0]), sorted);
    return true;
}

// REDUCE and REDUCEQUICK both come here, and the row is not consulted, so they run alike.
bool runReduce(const CommandContext&, Arguments a, const CommandRow&) {
    reduceCommand(DatabasePath(a[0]), a[1]);
    return true;
}

bool runList(const CommandContext& context, Arguments a, const CommandRow&) {
    listCommand(context, DatabasePath(a[0]));
    return true;
}

// Serves SETECO and SETECOALL; the row's code becomes the last argument of setEcoCodes.
bool runSetEco(const CommandContext&, Arguments a, const CommandRow& row) {
    std::vector<std::string> inputs = databaseInputs(a[0]);
    // Listed as an input so that the output cannot be the ECO database.
    inputs.push_back(a[2]);  // the ECO database
    if (outputIsAnInput(a[1], inputs)) return true;
    const auto output = openOutput(a[1], OutputMode::replaceWhenClosed, {"Error opening ", "\n"});
    if (!output) return true;
    setEcoCodes(DatabasePath(a[0]), *output, DatabasePath(a[2]),
                row.code == CommandCode::SETECOALL);
    closeOutput(*output);
    return true;
}

bool runTest(const CommandContext&, Arguments a, const CommandRow&) {
    testMoveReplay(DatabasePath(a[0]), a[1]);
    return true;
}

bool runValidate(const CommandContext& context, Arguments a, const CommandRow&) {
    std::optional<std::string> report;
    // The report is optional, as the row asks for only one argument.
    if (a.size() > 1) report = a[1];
    validateCommand(context, a[0], report);
    return true;
}

bool runHelp(const CommandContext&, Arguments, const CommandRow&) {
    showUsage();
    // No elapsed time follows the usage screen.
    return false;
}

// Fields a row leaves out keep the defaults of CommandRow: no usageLine keeps JOINRECURSE off the
// usage screen, and no word means TEST answers to "-t" alone. Raise minimumArguments whenever a
// routine starts to index a further argument without checking. outputArgument counts from the
// first argument after the switch, so 1 is args[3] of the full command line;
// writesToStandardOutput looks there for "-".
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
     .outputArgument = 1,
     .run = runJoin},
    {.code = CommandCode::JOINRECURSE,
     .switchText = "-jr",
     .word = "joinrecurse",
     .minimumArguments = 2,
     .help = joinHelp,
     .elapsedAfterHelp = false,
     .outputArgument = 1,
     .run = runJoin},
    {.code = CommandCode::INDEX,
     .switchText = "-i",
     .word = "index",
     .usageLine = "INDEX\tGenerate an indexed PGI file from a PGN database",
     .minimumArguments = 1,
     .help = indexHelp,
     .outputArgument = 1,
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
     .outputArgument = 1,
     .run = runFilter},
    {.code = CommandCode::REDUCE,
     .switchText = "-r",
     .word = "reduce",
     .usageLine = "REDUCE\tReduce by Eliminating duplicates in a PGN file",
     .minimumArguments = 2,
     .help = reduceHelp,
     .outputArgument = 1,
     .run = runReduce},
    {.code = CommandCode::REDUCEQUICK,
     .switchText = "-rq",
     .word = "reducequick",
     .minimumArguments = 2,
     .help = reduceHelp,
     .outputArgument = 1,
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
     .outputArgument = 1,
     .run = runSetEco},
    {.code = CommandCode::SETECOALL,
     .switchText = "-ea",
     .word = "setecoall",
     .minimumArguments = 3,
     .help = setEcoHelp,
     .outputArgument = 1,
     .run = runSetEco},
    {.code = CommandCode::VALIDATE,
     .switchText = "-v",
     .word = "validate",
     .usageLine = "VALIDATE\tCheck every game of a PGN database by the rules of chess",
     .minimumArguments = 1,
     .help = validateHelp,
     .run = runValidate},
    {.code = CommandCode::HELP,
     .switchText = "-h",
     .word = "help",
     .elapsedAfterHelp = false,
     .run = runHelp},
    {.code = CommandCode::TEST, .switchText = "-t", .minimumArguments = 2, .run = runTest},
};

}  // namespace

// The rows have static storage, so this span and the pointers from findCommand stay valid for the
// whole run.
std::span<const CommandRow> commandTable() { return rows; }

const CommandRow* findCommand(CommandCode code) {
    for (const CommandRow& row : rows) {
        if (row.code == code) return &row;
    }
    // UNKNOWN has no row, and dispatchCommand takes the null as an unknown command.
    return nullptr;
}

}  // namespace gambix
