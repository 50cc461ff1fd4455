// HeaderText: the tag section of one game.
//
// It keeps the header lines exactly as read (each with its LF), so that a
// game can be written back unchanged, and the values of the tags the
// commands use (tagFields, below), each set only by a line of its name. The lines and the tag
// values are independent: clearing the lines keeps the values, and copyTags copies no lines.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gambix {

// The tags whose values HeaderText keeps, in the order of tagFields.
enum class Tag : int {
    white,
    black,
    eco,
    site,
    event,
    date,
    result,
    round,
    opening,
    variation,
    fen,
    variant
};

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

    // Sets the tag values from the lines: a line sets the field of the tag
    // it names (see tagOfLine) to its quoted value (see tagValue); a later
    // line of the same name replaces an earlier one, and a field no line
    // names is empty. Lines that name no tag of tagFields set nothing.
    void parseTags();

    // Whether a line named the tag at the last parseTags (a FEN tag with an
    // empty value is still a FEN tag).
    bool hasTag(Tag tag) const { return (tagsSeen_ & tagBit(tag)) != 0; }

    // The value of the last line that names the tag, read from the lines
    // as they are now (for a game whose values were not derived, such as
    // one read by range); nothing when no line names it. The view points
    // into the lines and ends at the value's first NUL byte.
    std::optional<std::string_view> findTagValue(Tag tag) const;

    // The text between the first two double quotes of a line, up to its
    // first NUL byte; empty when the line has fewer than two quotes.
    static void tagValue(std::string_view line, std::string& field);
    static std::string_view tagValueOf(std::string_view line);

    // Copies the tag values (not the lines) from another HeaderText.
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
    std::string fen;
    std::string variant;  // the rules the game is played by ("Chess960", ...)

  private:
    static unsigned tagBit(Tag tag) { return 1U << static_cast<unsigned>(tag); }

    std::string text_;
    std::vector<std::size_t> ends_;  // end offset of each line in text_
    unsigned tagsSeen_ = 0;          // a bit per Tag that a line named
};

struct TagField {
    Tag tag;
    std::string_view name;  // as a header line writes it, with case
    std::string HeaderText::*value;
};

// One row per Tag, in the order of the enum: the name matcher, the parser
// and copyTags all read it, so a tag's name and field cannot drift apart.
inline constexpr std::array<TagField, 12> tagFields = {{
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
    {Tag::fen, "FEN", &HeaderText::fen},
    {Tag::variant, "Variant", &HeaderText::variant},
}};

static_assert([] {
    for (std::size_t i = 0; i < tagFields.size(); ++i)
        if (static_cast<std::size_t>(tagFields[i].tag) != i) return false;
    return true;
}());

// The tag name of a header line: the text after its first '[' (blanks and
// tabs after the '[' skipped) up to the next blank, tab or '"', or up to
// the end of the line (its LF not counted) when none follows. Empty when
// the line holds no '['. A NUL byte is a byte of the name.
std::string_view tagName(std::string_view line);

// The tag of tagFields whose name is exactly the line's tag name, with
// case; nothing for any other line (EventDate, WhiteElo, ICCResult, ...).
std::optional<Tag> tagOfLine(std::string_view line);

// The lines that ECO classification replaces in a game it classifies: its
// ECO, Opening and Variation lines, by the name rule of tagOfLine.
bool isClassificationLine(std::string_view line);

}  // namespace gambix
