// HeaderText: the tag section of one game.
//
// It keeps the header lines exactly as read (each with its LF), so that a
// game can be written back unchanged, and the values of the ten tags the
// commands use. The lines and the tag values are independent: clearing the
// lines keeps the values, and copyTags copies no lines.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gambix {

class HeaderText {
  public:
    // Deletes every line; the tag values stay.
    void clearLines();

    // Stores a copy of a line (with an LF appended when addLineFeed is
    // true); returns the new number of lines.
    int addLine(std::string_view text, bool addLineFeed = false);

    int lineCount() const { return static_cast<int>(ends_.size()); }

    // The line at an index, or nothing outside 0 .. lineCount() - 1.
    std::optional<std::string_view> lineAt(int index) const;

    // All lines, one after another: the tag section as read.
    std::string_view allLines() const { return text_; }

    // Sets the ten tag values from the lines. Each line is searched for the
    // names of tagFields (below), each followed by a blank, anywhere in it
    // (case-sensitive), and the first of these in that order that occurs
    // chooses the field,
    // which gets the line's quoted value. A later line replaces what an
    // earlier one set; a field no line chose is empty.
    void parseTags();

    // The text between the first two double quotes of a line, up to its
    // first NUL byte; empty when the line has fewer than two quotes.
    static void tagValue(std::string_view line, std::string& field);

    // Copies the ten tag values (not the lines) from another HeaderText.
    void copyTags(const HeaderText& other);

    std::string white;
    std::string black;
    std::string eco;
    std::string site;
    std::string event;
    std::string date;
    std::string result;
    std::string round;
    std::string opening;
    std::string variation;

  private:
    std::string text_;
    std::vector<std::size_t> ends_;  // end offset of each line in text_
};

// The tags whose values HeaderText keeps, in the order in which a header
// line is matched against their names.
enum class Tag : int { white, black, eco, site, event, date, result, round, opening, variation };

struct TagField {
    Tag tag;
    std::string_view name;  // as a header line writes it, with case
    std::string HeaderText::*value;
};

// One row per Tag, in the order of the enum: the matcher and the parser
// both read it, so a tag's name and field cannot drift apart.
inline constexpr std::array<TagField, 10> tagFields = {{
    {Tag::white, "White", &HeaderText::white},
    {Tag::black, "Black", &HeaderText::black},
    {Tag::eco, "ECO", &HeaderText::eco},
    {Tag::site, "Site", &HeaderText::site},
    {Tag::event, "Event", &HeaderText::event},
    {Tag::date, "Date", &HeaderText::date},
    {Tag::result, "Result", &HeaderText::result},
    {Tag::round, "Round", &HeaderText::round},
    {Tag::opening, "Opening", &HeaderText::opening},
    {Tag::variation, "Variation", &HeaderText::variation},
}};

static_assert([] {
    for (std::size_t i = 0; i < tagFields.size(); ++i)
        if (static_cast<std::size_t>(tagFields[i].tag) != i) return false;
    return true;
}());

}  // namespace gambix
