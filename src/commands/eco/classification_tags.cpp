#include "commands/eco/classification_tags.h"

namespace gambix {

bool isClassificationTagLine(std::string_view line) {
    std::size_t start = line.find('[');
    if (start == std::string_view::npos) return false;
    ++start;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    // The stored line carries its line end, which is no part of the name.
    std::size_t end = start;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '"' &&
           line[end] != '\n')
        ++end;
    const std::string_view name = line.substr(start, end - start);
    return name == "ECO" || name == "Opening" || name == "Variation";
}

}  // namespace gambix
