#include "pgn/header_text.h"

#include <algorithm>
#include <cstring>

namespace gambix {

namespace {

constexpr int tagCount = static_cast<int>(tagFields.size());

bool endsWith(std::string_view text, std::string_view name) {
    return text.size() >= name.size() &&
           std::memcmp(text.data() + text.size() - name.size(), name.data(), name.size()) == 0;
}

// The first tag in match order whose name the text before a blank ends
// with, or tagCount.
int orderEndingAt(std::string_view before) {
    for (int order = 0; order < tagCount; ++order) {
        if (endsWith(before, tagFields[static_cast<std::size_t>(order)].name)) return order;
    }
    return tagCount;
}

// The place in tagFields of the first tag whose name followed by a blank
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

void HeaderText::parseTags() {
    for (const TagField& tag : tagFields) (this->*tag.value).clear();
    std::size_t begin = 0;
    for (std::size_t end : ends_) {
        std::string_view line = std::string_view(text_).substr(begin, end - begin);
        begin = end;
        int order = firstTagOrder(line);
        if (order >= 0) tagValue(line, this->*tagFields[static_cast<std::size_t>(order)].value);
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
    for (const TagField& tag : tagFields) this->*tag.value = other.*tag.value;
}

}  // namespace gambix
