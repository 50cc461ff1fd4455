#include "commands/filter/fen_criterion.h"

#include <vector>

namespace gambix {

namespace {

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The fields of a FEN, split by runs of blanks and tabs.
std::vector<std::string_view> fieldsOf(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && isBlankOrTab(text[pos])) ++pos;
        const std::size_t begin = pos;
        while (pos < text.size() && !isBlankOrTab(text[pos])) ++pos;
        if (pos > begin) fields.push_back(text.substr(begin, pos - begin));
    }
    return fields;
}

bool isManLetter(char c) {
    return std::string_view("PNBRQKpnbrqk").find(c) != std::string_view::npos;
}

// Why a placement field is not one (eight ranks from rank 8 down, split by
// '/', each of eight squares: a man's letter, or a digit 1 to 8 for that
// many empty squares); empty when it is one.
std::string placementProblem(std::string_view field) {
    std::size_t ranks = 1;
    for (char c : field) ranks += c == '/' ? 1 : 0;
    if (ranks != 8) return "the placement gives " + std::to_string(ranks) + " ranks, not eight";
    int rank = 8;
    int squares = 0;
    for (std::size_t i = 0; i <= field.size(); ++i) {
        const char c = i < field.size() ? field[i] : '/';
        if (c == '/') {
            if (squares != 8)
                return "rank " + std::to_string(rank) + " gives " + std::to_string(squares) +
                       " squares, not eight";
            --rank;
            squares = 0;
        } else if (c >= '1' && c <= '8') {
            squares += c - '0';
        } else if (isManLetter(c)) {
            ++squares;
        } else {
            return std::string("'") + c +
                   "' is neither a man's letter nor a count of empty squares";
        }
    }
    return {};
}

bool isWholeNumber(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Why the fields after the side to move are not those of a FEN (castling
// rights, en passant square, the two move counters); empty when they are.
std::string restProblem(const std::vector<std::string_view>& fields) {
    if (fields.size() > 2 && fields[2] != "-" &&
        fields[2].find_first_not_of("KQkqABCDEFGHabcdefgh") != std::string_view::npos)
        return "the castling field is \"-\" or letters of KQkq";
    if (fields.size() > 3 && fields[3] != "-" &&
        !(fields[3].size() == 2 && fields[3][0] >= 'a' && fields[3][0] <= 'h' &&
          (fields[3][1] == '3' || fields[3][1] == '6')))
        return "the en passant field is \"-\" or a square of rank 3 or 6";
    for (std::size_t i = 4; i < fields.size(); ++i) {
        if (!isWholeNumber(fields[i])) return "the move counters are whole numbers";
    }
    return {};
}

}  // namespace

std::optional<FenCriterion> FenCriterion::parse(std::string_view value, std::string& problem) {
    const std::vector<std::string_view> fields = fieldsOf(value);
    if (fields.empty()) {
        problem = "no position given";
        return std::nullopt;
    }
    if (fields.size() > 6) {
        problem = "a FEN has at most six fields";
        return std::nullopt;
    }
    problem = placementProblem(fields[0]);
    if (problem.empty() && fields.size() > 1 && fields[1] != "w" && fields[1] != "b")
        problem = "the side to move is w or b";
    if (problem.empty()) problem = restProblem(fields);
    if (!problem.empty()) return std::nullopt;

    // The board shows the placement as a replay shows its positions.
    Board board;
    ManColour unused = ManColour::white;
    if (!board.setUpPosition(fields[0], unused)) {
        problem = "the placement cannot be set up";
        return std::nullopt;
    }
    FenCriterion criterion;
    criterion.letters_ = board.boardLetters();
    for (char letter : criterion.letters_) criterion.men_ += letter != 0 ? 1 : 0;
    if (fields.size() > 1) criterion.side_ = fields[1] == "b" ? ManColour::black : ManColour::white;
    return criterion;
}

bool FenCriterion::matches(const Game& game, Board& board) const {
    const Setup setup = setupOf(game.headers);
    ManColour first = ManColour::white;
    if (!board.setUp(setup, first)) return false;
    if (standsIn(board, first)) return true;
    // A replay never adds a man: with fewer than the position shows, no
    // later position can show it.
    if (board.menOnList() < men_) return false;
    bool reached = false;
    board.replay(game.moveText, setup, nullptr, [&](std::size_t) {
        if (board.menOnList() < men_) return false;
        if (!standsIn(board, board.sideToMove())) return true;
        reached = true;
        return false;
    });
    return reached;
}

}  // namespace gambix
