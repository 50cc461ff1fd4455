#include "pgn/header_text.h"

#include <cstring>

namespace gambix {

namespace {

// The searched tag names, in the order in which they are tried.
constexpr std::string_view tagNames[] = {"White", "Black", "ECO",   "Site",    "Event",
                                         "Date",  "Result", "Round", "Opening", "Variation"};
constexpr int tagCount = 10;

// The order (0 to 9) of the first tag name that occurs followed by a blank
// anywhere in the line, or -1. "X " occurs exactly where a blank is preceded
// by X, so one pass over the blanks finds them all.
int firstTagOrder(std::string_view line) {
    int best = tagCount;
    std::size_t at = 0;
    while (best > 0) {
        const void* hit = at < line.size() ? std::memchr(line.data() + at, ' ', line.size() - at) : nullptr;
        if (hit == nullptr) break;
        std::size_t blank = static_cast<std::size_t>(static_cast<const char*>(hit) - line.data());
        std::string_view before = line.substr(0, blank);
        for (int order = 0; order < best; ++order) {
            if (before.ends_with(tagNames[order])) {
                best = order;
                break;
            }
        }
        at = blank + 1;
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
        case 0: return &white;
        case 1: return &black;
        case 2: return &eco;
        case 3: return &site;
        case 4: return &event;
        case 5: return &date;
        case 6: return &result;
        case 7: return &round;
        case 8: return &opening;
        case 9: return &variation;
        default: return nullptr;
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
