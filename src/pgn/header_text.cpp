/*
 * Keeps a game's header lines in one string, with the offset where each line ends held beside it,
 * and finds tags by comparing the name after '[' with the table tagFields. parseTags fills the tag
 * strings from all the lines at once; findTagValue searches the text for a single tag and leaves
 * those strings alone.
 */
#include "pgn/header_text.h"

#include <cstring>

namespace gambix {

namespace {

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// In [Round "3"] the name runs from offset 1 to the blank at 6, giving Round.
std::string_view tagName(std::string_view line) {
    // Header lines begin with their '['; other lines are searched.
    std::size_t begin = !line.empty() && line[0] == '[' ? 0 : line.find('[');
    if (begin == std::string_view::npos) return {};
    ++begin;
    while (begin < line.size() && isBlankOrTab(line[begin])) ++begin;
    std::size_t end = begin;
    while (end < line.size() && !isBlankOrTab(line[end]) && line[end] != '"') ++end;
    // A name that runs to the end of the line stops before its LF.
    if (end == line.size() && end > begin && line[end - 1] == '\n') --end;
    return line.substr(begin, end - begin);
}

std::optional<Tag> tagOfLine(std::string_view line) {
    const std::string_view name = tagName(line);
    // Names are short: a plain loop compares them faster than a call to
    // memcmp would.
    for (const TagField& tag : tagFields) {
        if (tag.name.size() != name.size()) continue;
        std::size_t i = 0;
        while (i < name.size() && name[i] == tag.name[i]) ++i;
        if (i == name.size()) return tag.tag;
    }
    return std::nullopt;
}

bool isClassificationLine(std::string_view line) {
    const std::optional<Tag> tag = tagOfLine(line);
    return tag == Tag::eco || tag == Tag::opening || tag == Tag::variation;
}

// The tag strings keep their old values until parseTags or copyTags replaces them.
void HeaderText::clearLines() {
    text_.clear();
    ends_.clear();
}

int HeaderText::addLine(std::string_view text, bool addLineFeed) {
    text_.append(text);
    if (addLineFeed) text_.push_back('\n');
    // The end lies after the LF: "[A]" added with a line feed to an empty text ends at 4.
    ends_.push_back(text_.size());
    return lineCount();
}

std::optional<std::string_view> HeaderText::lineAt(int index) const {
    if (index < 0 || index >= lineCount()) return std::nullopt;
    std::size_t begin = index == 0 ? 0 : ends_[static_cast<std::size_t>(index) - 1];
    return std::string_view(text_).substr(begin, ends_[static_cast<std::size_t>(index)] - begin);
}

void HeaderText::parseTags() {
    // Cleared first, so that a tag this game lacks does not keep the previous game's value.
    for (const TagField& tag : tagFields) (this->*tag.value).clear();
    tagsSeen_ = 0;
    std::size_t begin = 0;
    for (std::size_t end : ends_) {
        const std::string_view line = std::string_view(text_).substr(begin, end - begin);
        begin = end;
        const std::optional<Tag> tag = tagOfLine(line);
        if (!tag) continue;
        // The tag's number is the index here, so tagFields must stand in the order of Tag. A
        // repeated tag overwrites the earlier value.
        tagValue(line, this->*tagFields[static_cast<std::size_t>(*tag)].value);
        // Set even when the value is empty, which tells an empty tag from a missing one.
        tagsSeen_ |= tagBit(*tag);
    }
}

std::optional<std::string_view> HeaderText::findTagValue(Tag tag) const {
    // Most games have no line of the tag at all; that is settled by one
    // search of the whole tag section.
    const std::string_view name = tagFields[static_cast<std::size_t>(tag)].name;
    // A hit may lie inside another tag's value, so the lines are still checked one by one below.
    if (std::string_view(text_).find(name) == std::string_view::npos) return std::nullopt;
    std::optional<std::string_view> value;
    std::size_t begin = 0;
    for (std::size_t end : ends_) {
        const std::string_view line = std::string_view(text_).substr(begin, end - begin);
        begin = end;
        // No early exit: the last line of a tag wins, as in parseTags.
        if (tagOfLine(line) == tag) value = tagValueOf(line);
    }
    return value;
}

std::string_view HeaderText::tagValueOf(std::string_view line) {
    const std::size_t open = line.find('"');
    if (open == std::string_view::npos) return {};
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) return {};
    const std::string_view inner = line.substr(open + 1, close - open - 1);
    // The value stops before a NUL byte; without one, find gives npos and substr keeps it whole.
    return inner.substr(0, inner.find('\0'));
}

void HeaderText::tagValue(std::string_view line, std::string& value) {
    value.assign(tagValueOf(line));
}

void HeaderText::copyTags(const HeaderText& other) {
    if (&other == this) return;
    for (const TagField& tag : tagFields) this->*tag.value = other.*tag.value;
    tagsSeen_ = other.tagsSeen_;
}

}  // namespace gambix
