#include <algorithm>

#include "commands/filter/filter_routines.h"
#include "support/support.h"

namespace gambix {

namespace {
constexpr std::string_view operatorCharacters = "*+-";
}

std::optional<SearchValues> splitCriteria(std::string_view criteria) {
    const std::size_t equals = criteria.find('=');
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : criteria.substr(equals + 1);
    auto holds = [value](char c) { return value.find(c) != std::string_view::npos; };
    const int kinds = static_cast<int>(
        std::count_if(operatorCharacters.begin(), operatorCharacters.end(), holds));
    if (kinds > 1) {
        printFailure("WARNING: Mixing AND/OR/RANGE search operators is not supported.\n");
        return std::nullopt;
    }
    SearchValues result;
    result.op = holds('*') ? '*' : holds('-') ? '-' : '+';
    std::size_t begin = 0;
    for (;;) {
        const std::size_t cut = value.find(result.op, begin);
        if (cut == std::string_view::npos) {
            result.values.emplace_back(value.substr(begin));
            break;
        }
        result.values.emplace_back(value.substr(begin, cut - begin));
        begin = cut + 1;
    }
    return result;
}

}  // namespace gambix
