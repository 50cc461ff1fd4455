#include "pgn/header_text.h"

#include <algorithm>
#include <cstring>

namespace gambix {

namespace {

constexpr int tagCount = 10;

// Whether text ends with name.
template <std::size_t N>
bool endsWith(std::string_view text, const char (&name)[N]) {
    constexpr std::size_t n = N - 1;
    return text.size() >= n && std::memcmp(text.data() + text.size() - n, name, n) == 0;
}

// The order of the tag name that the text before a blank ends with, or
// tagCount. At most one name of each last letter can match, except for
// the three ending in 'e' and the two ending in 't'.
int orderEndingAt(std::string_view before) {
    if (before.empty()) return tagCount;
    switch (before.back()) {
        case 'e':
            if (endsWith(before, "White")) return 0;
            if (endsWith(before, "Site")) return 3;
            if (endsWith(before, "Date")) return 5;
            return tagCount;
        case 'k':
            return endsWith(before, "Black") ? 1 : tagCount;
        case 'O':
            return endsWith(before, "ECO") ? 2 : tagCount;
        case 't':
            if (endsWith(before, "Event")) return 4;
            if (endsWith(before, "Result")) return 6;
            return tagCount;
        case 'd':
            return endsWith(before, "Round") ? 7 : tagCount;
        case 'g':
            return endsWith(before, "Opening") ? 8 : tagCount;
        case 'n':
            return endsWith(before, "Variation") ? 9 : tagCount;
        default:
            return tagCount;
    }
}

// The order (0 to 9) of the first of "White ", "Black ", "ECO ", "Site ",
// "Event ", "Date ", "Result ", "Round ", "Opening ", "Variation " that
// occurs anywhere in the line, or -1. "X " occurs exactly where a blank is
// preceded by X, so one pass over the blanks finds them all.
int firstTagOrder(std::string_view line) {
    int best = tagCount;
    const char* p = line.data();
    const char* end = p + line.size();
    while (best > 0 && p < end) {
        const void* hit = std::memchr(p, ' ', static_cast<std::size_t>(end - p));
        if (hit == nullptr) break;
        const char* blank = static_cast<const char*>(hit);
        best = std::min(best, orderEndingAt(std::string_view(
                                  line.data(), static_cast<std::size_t>(blank - line.data()))));
        p = blank + 1;
    }
    return best == tagCount ? -1 : best;
}

}  // namespace

void HeaderText::clearLines() {
    text_.clear();
    ends_.clear();
}

int HeaderText::addLine(std::string_view text, bool addLineFeed) {
    text_.append(text);
    if (addLineFeed) text_.push_back('\n');
    ends_.push_back(text_.size());
    return lineCount();
}

std::optional<std::string_view> HeaderText::lineAt(int index) const {
    if (index < 0 || index >= lineCount()) return std::nullopt;
    std::size_t begin = index == 0 ? 0 : ends_[static_cast<std::size_t>(index) - 1];
    return std::string_view(text_).substr(begin, ends_[static_cast<std::size_t>(index)] - begin);
}

std::string* HeaderText::field(int order) {
    switch (order) {
        case 0:
            return &white;
        case 1:
            return &black;
        case 2:
            return &eco;
        case 3:
            return &site;
        case 4:
            return &event;
        case 5:
            return &date;
        case 6:
            return &result;
        case 7:
            return &round;
        case 8:
            return &opening;
        case 9:
            return &variation;
        default:
            return nullptr;
    }
}

void HeaderText::parseTags() {
    for (int order = 0; order < tagCount; ++order) field(order)->clear();
    std::size_t begin = 0;
    for (std::size_t end : ends_) {
        std::string_view line = std::string_view(text_).substr(begin, end - begin);
        begin = end;
        int order = firstTagOrder(line);
        if (order >= 0) tagValue(line, *field(order));
    }
}

void HeaderText::tagValue(std::string_view line, std::string& value) {
    value.clear();
    std::size_t open = line.find('"');
    if (open == std::string_view::npos) return;
    std::size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) return;
    std::string_view inner = line.substr(open + 1, close - open - 1);
    value.assign(inner.substr(0, inner.find('\0')));
}

void HeaderText::copyTags(const HeaderText& other) {
    if (&other == this) return;
    white = other.white;
    black = other.black;
    eco = other.eco;
    site = other.site;
    event = other.event;
    date = other.date;
    result = other.result;
    round = other.round;
    opening = other.opening;
    variation = other.variation;
}

}  // namespace gambix
