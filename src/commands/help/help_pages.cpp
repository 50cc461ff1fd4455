/*
 * Holds the usage texts of the commands and puts one page on the console when asked. Each help
 * function keeps its page as a constant array of strings and passes it to printTexts, which sends
 * them out in order. The functions take no arguments, return nothing and keep no changing state,
 * so they can be called in any order and more than once. The pages are fixed text: a change to a
 * command's options or behaviour has to be carried over to its page by hand.
 */
#include "commands/help/help.h"
#include "support/support.h"

namespace gambix {

namespace {

// Prints the texts of one help page, one message each.
template <std::size_t N>
void printTexts(const char* const (&texts)[N]) {
    // N is deduced from the array, so a page can gain or lose strings with no count to maintain.
    // Nothing is added between the strings here, so each one has to carry its own newline.
    for (const char* text : texts) Console::instance().putText(text);
}

}  // namespace

// The array is static and holds only pointers to string literals, which live as long as the
// program, so a call has no table to build.
void breakHelp() {
    // Adjacent literals without a comma between them are joined by the compiler into one entry, as
    // in the parenthesised pair below. Leaving out a comma elsewhere would still compile, and
    // would merge two entries into one.
    static const char* const texts[] = {
        "Usage for the BREAK command is as follows:\n",
        ("\tcommand = -b\t\tBreak up a PGN database into smaller databases\n\t\t of N games "
         "(num_games).\n"),
        "\t   i.e., gambix -b <in_file_path> <out_dir_path> <num_games>\n",
        "NOTES:\n",
        "------\n",
        "1) The program will create PGN files of num_games (or less) into the\n",
        "   user specified out_dir_path.\n",
        "2) Specifying '.' for out_dir_path will default to the current directory.\n",
    };
    // The array itself must be passed: as a plain pointer it would lose its length, and N could
    // not be deduced.
    printTexts(texts);
}

// One page covers both -j and -jr. It sends the reader to the FILTER page for the criteria instead
// of listing them, so their syntax is described in one place, filterHelp.
void joinHelp() {
    static const char* const texts[] = {
        "Usage for the JOIN command is as follows:\n",
        "\tcommand = -j\t\tJoin several databases into a PGN file\n",
        "\tcommand = -jr\t\tJoin several databases into a PGN file with dir recursion\n",
        "\t   i.e., gambix -j[r] <in_dir_path> <out_file_path> [<filter_criteria>]\n",
        "NOTES:\n",
        "------\n",
        "1) Joining of all PGN files contained in in_dir_path will take place,\n",
        "   along with PGN files located in sub-directories of in_dir_path.\n",
        "2) ZIP files contained in in_dir_path will be temporarily un-zipped,\n",
        "   and any PGN files resulting from this operation will be processed and\n",
        "   deleted. This requires PKUNZIP by PKWARE.\n",
        "3) Optional filter_criteria may be applied during the JOIN process to\n",
        "   include only certain games, say by ECO, or by player name. See FILTER\n",
        "   command for additional details.\n",
        "4) Specifying '.' for in_dir_path will default to the current directory.\n",
    };
    printTexts(texts);
}

// Note 3 depends on note 2: equal entries end up next to each other only because the file is
// sorted, which is what makes duplicates easy to find. If the sort order of the index changes, the
// list of keys in note 2 has to change with it.
void indexHelp() {
    static const char* const texts[] = {
        "Usage for the INDEX command is as follows:\n",
        "\tcommand = -i\t\tGenerate an indexed PGI file from a PGN database.\n",
        "\t   i.e., gambix -i <in_file_path> [<sorted_out_path>]\n",
        "NOTES:\n",
        "------\n",
        "1) PGI files are primarily used for fast look-up searches during a.\n",
        "   FILTER command operation.\n",
        "2) PGI files are sorted by ECO, then Date, then White player,\n",
        "   then Black player, then Event, then Round, and then Site.\n",
        "3) Since PGI files are sorted, they can be used for faster searches of\n",
        "   games, and for determining duplicate entries (adjacent entries which\n",
        "   are equal).\n",
        "4) An optional sorted_out_path may be provided, in which case a sorted.\n",
        "   and reduced (see REDUCE command) PGN file will be created after the\n",
        "   index (PGI) file has been generated.\n",
        "5) PGI generation for PGN databases with more than 32,000 games may take\n",
        "   a very long time depending on the machine speed.\n",
    };
    printTexts(texts);
}

// The note matters to users comparing two listings: the same database can be listed in another
// order once a PGI file exists for it.
void listHelp() {
    static const char* const texts[] = {
        "Usage for the LIST command is as follows:\n",
        "\tcommand = -l\t\tGenerate a listing of games from a PGN database.\n",
        "\t   i.e., gambix -l <in_file_path>\n",
        "NOTES:\n",
        "------\n",
        "1) If a PGI file exists for the PGN database, the listing will be done.\n",
        "   according to the contents and order in the index file.\n",
    };
    printTexts(texts);
}

// The separators carry the meaning: '+' joins alternatives, '-' spans a range of ECO codes and '*'
// asks for players together. The limit in note 1 is the one filterByPlayer enforces, where an AND
// search with one or three names is refused with a message and writes nothing.
void filterHelp() {
    // The longer entries hold two screen lines in one string: the newline and three tabs inside
    // them start the indented example, wherever the source line happens to break.
    static const char* const texts[] = {
        "Usage for the FILTER command is as follows:\n",
        "\tcommand = -f\t\tFilter down a PGN database file\n",
        "\t   i.e., gambix -f <in_file_path> <out_file_path> <filter_criteria>\n",
        "\t\tPossible Criteria include:\n",
        "\t\t   ECO=<eco_num1+eco_num2+...+eco_numN>, i.e., ECO=E60+A20\n\t\t\tto search for "
        "various ECO codes\n",
        "\t\t   ECO=<eco_num1-eco_num2>, i.e., ECO=A21-A23\n\t\t\tto search for a range of ECO "
        "codes\n",
        "\t\t   player=<player1+player2+...+playerN>,\n\t\t\ti.e., player=Vantrell+Morvick for an "
        "OR search\n",
        "\t\t   player=<player1*player2*...*playerN>,\n\t\t\ti.e., player=Vantrell*Morvick for an "
        "AND search\n",
        "\t\t   moves=<pgn_file>\n",
        "\t\t   position=<pgn_file>\n",
        "NOTES:\n",
        "------\n",
        "1) When you use the AND for a player search only two players may\n",
        "   specified at a time.\n",
        "2) Searches when with PGI file are much faster than those performed\n",
        "   against the original PGN file.\n",
        "3) Mixing filter types (ECO, player, etc) is not supported at this time.\n",
    };
    printTexts(texts);
}

// The notes tie this page to indexHelp: the index is a prerequisite that gets created when absent,
// and duplicates are judged by header data, so two copies of a game with differing headers are
// both kept.
void reduceHelp() {
    static const char* const texts[] = {
        "Usage for the REDUCE command is as follows:\n",
        "\tcommand = -r\t\tReduce by Eliminating duplicates in a PGN file\n",
        "\t   i.e., gambix -r <in_file_path> <out_file_path>\n",
        "NOTES:\n",
        "------\n",
        "1) This process requires a PGN index (PGI) file. If one is not present,\n",
        "   the software will create it (see also the INDEX command).\n",
        "2) Duplicates are determined by comparison of the PGN game entry header.\n",
        "   If duplicate PGN entries differ in their header data, they will not be\n",
        "   flagged as duplicates.\n",
    };
    printTexts(texts);
}

// This page has no notes, only a heading and two usage lines; printTexts accepts an array of any
// length, so it needs no special handling.
void statsHelp() {
    static const char* const texts[] = {
        "Usage for the STATS command is as follows:\n",
        "\tcommand = -s\t\tGet Win/Loss/Draw Statistics in PGN database\n",
        "\t   i.e., gambix -s <in_file_path>\n",
    };
    printTexts(texts);
}

// One page covers both forms of the command. The added letter widens the work from games that lack
// an ECO code to all games, so notes 1 and 2 have to be read, and changed, together.
void setEcoHelp() {
    static const char* const texts[] = {
        "Usage for the SETECO command is as follows:\n",
        "\tcommand = -e[a]\t\tSet ECO codes for games in PGN database\n",
        "\t   i.e., gambix -e <in_file_path> <out_file_path> <eco_db_file>\n",
        "NOTES:\n",
        "------\n",
        "1) Any entries without ECO classification in in_file_path will.\n",
        "   compared against eco_db_file to try to find an ECO classification.\n",
        "2) If -ea is specified, all games in the input PGN database will be\n",
        "   classified.\n",
        "3) The user may specify any ECO database in PGN format. However, the\n",
        "   larger the database, the slower the classification process will be.\n",
    };
    printTexts(texts);
}

// The line format in note 2 and the exit status in note 3 are what a script calling the command
// would depend on, so a change to either in the command must be repeated here. The format reads
// from the outside in: file and line first, then the game's number and players, then the token and
// the reason.
void validateHelp() {
    static const char* const texts[] = {
        "Usage for the VALIDATE command is as follows:\n",
        "\tcommand = -v\t\tCheck every game of a PGN database by the rules of chess\n",
        "\t   i.e., gambix -v <in_file_path> [<report_file_path>]\n",
        "NOTES:\n",
        "------\n",
        "1) in_file_path may be a PGN file (also compressed, or - for standard\n",
        "   input), a folder (every PGN file in it and in its sub-folders) or a\n",
        "   ZIP archive.\n",
        "2) Every game is played with the full rules, and the check goes on\n",
        "   after a bad game. Each bad game gets one line:\n",
        "   file:line: game N (White - Black): move token: reason\n",
        "   with the line of the first bad token, then a line of totals.\n",
        "3) The lines go to report_file_path when it is given, else to the\n",
        "   screen. The exit status is 1 when any game is bad.\n",
    };
    printTexts(texts);
}

}  // namespace gambix
