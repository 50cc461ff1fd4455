#include <algorithm>

#include "commands/filter/filter.h"
#include "commands/filter/filter_routines.h"
#include "support/support.h"

namespace gambix {

namespace {

constexpr std::string_view operatorCharacters = "*+-";

struct KeyEntry {
    std::string_view prefix;  // the exact beginning of the criteria text, with case
    FilterKey key;
};

constexpr KeyEntry keyTable[] = {
    {"ECO=", FilterKey::eco},           {"eco=", FilterKey::eco},
    {"player=", FilterKey::player},     {"moves=", FilterKey::moves},
    {"position=", FilterKey::position},
};

FilterKey keyOf(std::string_view criteria) {
    for (const auto& entry : keyTable) {
        if (criteria.starts_with(entry.prefix)) return entry.key;
    }
    return FilterKey::unrecognised;
}

}  // namespace

std::optional<SearchValues> splitCriteria(std::string_view criteria) {
    const std::size_t equals = criteria.find('=');
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : criteria.substr(equals + 1);
    auto holds = [value](char c) { return value.find(c) != std::string_view::npos; };
    const int kinds = static_cast<int>(
        std::count_if(operatorCharacters.begin(), operatorCharacters.end(), holds));
    if (kinds > 1) return std::nullopt;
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

FilterCriteria parseCriteria(std::string text) {
    FilterCriteria criteria;
    criteria.key = keyOf(text);
    switch (criteria.key) {
        case FilterKey::eco:
            criteria.search = splitCriteria(upperCaseKey(text));
            break;
        case FilterKey::player:
            criteria.search = splitCriteria(text);
            break;
        case FilterKey::moves:
        case FilterKey::position:
            // The key itself ends in the '='.
            criteria.referencePath.emplace(text.substr(text.find('=') + 1));
            break;
        case FilterKey::unrecognised:
            break;
    }
    criteria.text = std::move(text);
    return criteria;
}

void warnMixedOperators() {
    printFailure("WARNING: Mixing AND/OR/RANGE search operators is not supported.\n");
}

}  // namespace gambix
