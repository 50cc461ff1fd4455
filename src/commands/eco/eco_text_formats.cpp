#include "commands/eco/eco_text_formats.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace gambix {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A letter A to E and two digits: the ECO class a code begins with.
bool beginsWithEcoClass(std::string_view code) {
    return code.size() >= 3 && code[0] >= 'A' && code[0] <= 'E' && isDigit(code[1]) &&
           isDigit(code[2]);
}

// A SCID code: the class, then letters and digits of its subdivisions.
bool isScidCode(std::string_view code) {
    if (!beginsWithEcoClass(code)) return false;
    return std::all_of(code.begin() + 3, code.end(), [](char c) {
        return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

std::string ecoTagOf(std::string_view code) {
    code = trimmed(code);
    return std::string(beginsWithEcoClass(code) ? code.substr(0, 3) : code);
}

OpeningLine lineOf(std::string_view code, std::string_view name, std::string moves) {
    OpeningLine line;
    line.eco = ecoTagOf(code);
    name = trimmed(name);
    if (const std::size_t colon = name.find(": "); colon != std::string_view::npos) {
        line.opening = trimmed(name.substr(0, colon));
        line.variation = trimmed(name.substr(colon + 2));
    } else {
        line.opening = name;
    }
    line.moves = std::move(moves);
    return line;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::vector<std::string_view> tabFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

// Where the eco, name and pgn columns are in a table's header line.
struct TableColumns {
    std::size_t eco;
    std::size_t name;
    std::size_t pgn;
};

std::optional<TableColumns> tableColumnsOf(std::string_view header) {
    const std::vector<std::string_view> fields = tabFields(header);
    std::optional<std::size_t> eco, name, pgn;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string field = lowered(trimmed(fields[i]));
        if (field == "eco" && !eco) eco = i;
        if (field == "name" && !name) name = i;
        if (field == "pgn" && !pgn) pgn = i;
    }
    if (!eco || !name || !pgn) return std::nullopt;
    return TableColumns{*eco, *name, *pgn};
}

// A reader of SCID text: tokens, quoted names and comments.
class ScidText {
  public:
    explicit ScidText(std::string_view text) : text_(text) {}

    bool atEnd() const { return at_ >= text_.size(); }

    // Steps over blanks and comments.
    void skipSpace() {
        while (!atEnd()) {
            const char c = text_[at_];
            if (isBlank(c)) {
                ++at_;
            } else if (c == '#') {
                skipComment();
            } else {
                return;
            }
        }
    }

    // The run of bytes up to a blank or a quote.
    std::string_view token() {
        const std::size_t from = at_;
        while (!atEnd() && !isBlank(text_[at_]) && text_[at_] != '"') ++at_;
        return text_.substr(from, at_ - from);
    }

    // A name in double quotes, or nothing when none begins here.
    std::optional<std::string_view> quoted() {
        if (atEnd() || text_[at_] != '"') return std::nullopt;
        const std::size_t close = text_.find('"', at_ + 1);
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view name = text_.substr(at_ + 1, close - at_ - 1);
        at_ = close + 1;
        return name;
    }

    // The moves up to the "*" that ends the entry (or the end of the
    // text), comments left out; the reader is then after the "*".
    std::string moves() {
        std::string moves;
        bool tokenStart = true;
        while (!atEnd()) {
            const char c = text_[at_];
            if (tokenStart && c == '*') {
                ++at_;
                break;
            }
            if (tokenStart && c == '#') {
                skipComment();
                moves += ' ';
                continue;
            }
            tokenStart = isBlank(c);
            moves += c;
            ++at_;
        }
        return moves;
    }

    // After an entry that is not one: on to the next "*".
    void skipEntry() { moves(); }

  private:
    void skipComment() {
        const std::size_t end = text_.find('\n', at_);
        at_ = end == std::string_view::npos ? text_.size() : end + 1;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

EcoFormat ecoFormatOf(std::string_view firstLine) {
    const std::string_view line = trimmed(firstLine);
    if (line.empty() || line.front() == '[') return EcoFormat::pgn;
    if (line.find('\t') != std::string_view::npos && tableColumnsOf(line)) return EcoFormat::table;
    if (line.front() == '#') return EcoFormat::scid;
    ScidText text(line);
    if (isScidCode(text.token())) {
        text.skipSpace();
        if (text.quoted()) return EcoFormat::scid;
    }
    return EcoFormat::pgn;
}

std::vector<OpeningLine> parseScidEco(std::string_view text) {
    std::vector<OpeningLine> lines;
    ScidText scid(text);
    for (scid.skipSpace(); !scid.atEnd(); scid.skipSpace()) {
        const std::string_view code = scid.token();
        if (code == "*") continue;  // an entry's end with no entry before it
        scid.skipSpace();
        const std::optional<std::string_view> name = scid.quoted();
        if (!isScidCode(code) || !name) {
            scid.skipEntry();
            continue;
        }
        lines.push_back(lineOf(code, *name, scid.moves()));
    }
    return lines;
}

std::vector<OpeningLine> parseOpeningTable(std::string_view text) {
    std::vector<OpeningLine> lines;
    std::optional<TableColumns> columns;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (trimmed(line).empty()) continue;
        if (!columns) {
            // The first line that holds anything is the header.
            columns = tableColumnsOf(line);
            if (!columns) return lines;
            continue;
        }
        const std::vector<std::string_view> fields = tabFields(line);
        const std::size_t needed = std::max({columns->eco, columns->name, columns->pgn}) + 1;
        if (fields.size() < needed) continue;
        lines.push_back(lineOf(fields[columns->eco], fields[columns->name],
                               std::string(trimmed(fields[columns->pgn]))));
    }
    return lines;
}

}  // namespace gambix
