#include "commands/validate/game_check.h"

#include <optional>

#include "base/base.h"
#include "chess/chess.h"
#include "commands/validate/score_tokens.h"
#include "pgn/pgn.h"

namespace gambix {

namespace {

constexpr std::string_view afterTheEnd = "move after the end";

// The header line that gave the FEN tag its value: the last of that name.
int fenLineIndex(const HeaderText& headers) {
    int found = -1;
    for (int i = 0; i < headers.lineCount(); ++i) {
        if (tagOfLine(*headers.lineAt(i)) == Tag::fen) found = i;
    }
    return found;
}

// A bad FEN is numbered by its own move fields where they can be read.
GameFault badFen(const HeaderText& headers, std::string_view fen) {
    GameFault fault;
    fault.headerLine = fenLineIndex(headers);
    fault.token = fen;
    fault.reason = "bad FEN";
    std::string_view rest = fen;
    std::string_view fields[6];
    int count = 0;
    while (count < 6) {
        const std::size_t start = rest.find_first_not_of(" \t");
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        const std::size_t end = rest.find_first_of(" \t");
        fields[count++] = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }
    fault.blackToMove = count > 1 && fields[1] == "b";
    if (count > 5 && fields[5].size() < 6 &&
        fields[5].find_first_not_of("0123456789") == std::string_view::npos) {
        const long number = parseDecimal(fields[5]);
        if (number > 0) fault.moveNumber = static_cast<int>(number);
    }
    return fault;
}

// The text handed to the rules: a move with its "e.p." joined to it, less
// the blanks between them.
std::string_view sanOf(std::string_view written, std::string& joined) {
    // Only a joined "e.p." or "ep" brings blanks, and it ends the text.
    if (written.back() != '.' && written.back() != 'p') return written;
    if (written.find_first_of(" \t") == std::string_view::npos) return written;
    joined.clear();
    for (const char c : written) {
        if (c != ' ' && c != '\t') joined.push_back(c);
    }
    return joined;
}

}  // namespace

bool isChess960(const HeaderText& headers) {
    std::optional<std::string_view> variant;
    for (int i = 0; i < headers.lineCount(); ++i) {
        const std::string_view line = *headers.lineAt(i);
        if (tagName(line) == "Variant") variant = HeaderText::tagValueOf(line);
    }
    if (!variant) return false;
    const std::string lower = toLower(*variant);
    return contains(lower, "960") || contains(lower, "fischer");
}

std::optional<GameFault> checkGame(const Game& game) {
    return checkGame(game.headers, game.moveText);
}

std::optional<GameFault> checkGame(const HeaderText& headers, std::string_view moveText) {
    std::optional<LegalPosition> position;
    // Looked up here rather than taken from the parsed tags: the check reads
    // games without parsing their tags, and most have no FEN line at all.
    if (const std::optional<std::string_view> fen = headers.findTagValue(Tag::fen)) {
        position = LegalPosition::fromFen(*fen, isChess960(headers));
        if (!position) return badFen(headers, *fen);
    } else {
        position = LegalPosition::initial();
    }
    ScoreTokens tokens(moveText);
    auto faultAt = [&position, &tokens](const ScoreToken& token, std::string_view reason) {
        GameFault fault;
        fault.line = tokens.lineOf(token);
        fault.moveNumber = position->fullMoveNumber();
        fault.blackToMove = !position->whiteToMove();
        fault.token = token.text;
        fault.reason = reason;
        return fault;
    };
    bool ended = false;
    std::string joined;
    for (ScoreToken token; tokens.next(token);) {
        switch (token.kind) {
            case ScoreTokenKind::moveNumber:
            case ScoreTokenKind::nag:
                break;
            case ScoreTokenKind::result:
                ended = true;
                break;
            case ScoreTokenKind::unclosedVariation:
                return faultAt(token, "unclosed variation");
            case ScoreTokenKind::move: {
                if (ended) return faultAt(token, afterTheEnd);
                const MoveFault fault = position->playSan(sanOf(token.text, joined));
                if (fault == MoveFault::none) break;
                // After mate or stalemate no move is good, whatever it says.
                if (!position->hasLegalMove()) return faultAt(token, afterTheEnd);
                return faultAt(token, faultText(fault));
            }
        }
    }
    return std::nullopt;
}

}  // namespace gambix
