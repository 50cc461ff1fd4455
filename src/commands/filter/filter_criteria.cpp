/*
 * Turns each typed criteria text into a FilterCriteria and decides whether a combined set of them
 * can run. A table of prefixes gives the key, and the key decides which optional field is filled:
 * split values, a reference path, a tag criterion or a position. A value that cannot be read
 * leaves its field empty without stopping the parse; for a combined query, checkCombinedQuery
 * later finds the empty field and prints the reason.
 */
#include <algorithm>

#include "commands/filter/filter.h"
#include "commands/filter/filter_routines.h"
#include "commands/help/help.h"
#include "support/support.h"

namespace gambix {

namespace {

constexpr std::string_view operatorCharacters = "*+-";

struct KeyEntry {
    std::string_view prefix;  // the exact beginning of the criteria text, with case
    FilterKey key;
    TagKey tag = TagKey::white;  // for FilterKey::tag
};

// Every prefix ends in its only '=', so no entry can be the beginning of another and their order
// does not affect the lookup. Case counts: "Eco=E60" matches nothing.
constexpr KeyEntry keyTable[] = {
    {"ECO=", FilterKey::eco},
    {"eco=", FilterKey::eco},
    {"player=", FilterKey::player},
    {"moves=", FilterKey::moves},
    {"position=", FilterKey::position},
    {"white=", FilterKey::tag, TagKey::white},
    {"black=", FilterKey::tag, TagKey::black},
    {"date=", FilterKey::tag, TagKey::date},
    {"result=", FilterKey::tag, TagKey::result},
    {"elo=", FilterKey::tag, TagKey::elo},
    {"event=", FilterKey::tag, TagKey::event},
    {"site=", FilterKey::tag, TagKey::site},
    {"plies=", FilterKey::tag, TagKey::plies},
    {"fen=", FilterKey::fen},
};

const KeyEntry* entryOf(std::string_view criteria) {
    for (const auto& entry : keyTable) {
        if (criteria.starts_with(entry.prefix)) return &entry;
    }
    return nullptr;
}

FilterKey keyOf(std::string_view criteria) {
    const KeyEntry* entry = entryOf(criteria);
    return entry != nullptr ? entry->key : FilterKey::unrecognised;
}

}  // namespace

// A split that succeeds has at least one value, since even an empty text yields one empty value.
// "ECO=E60+A20" gives '+' with E60 and A20; "player=A" holds no operator and falls back to '+'
// with its one value.
std::optional<SearchValues> splitCriteria(std::string_view criteria) {
    const std::size_t equals = criteria.find('=');
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : criteria.substr(equals + 1);
    auto holds = [value](char c) { return value.find(c) != std::string_view::npos; };
    // Counts the different operators present, not how often they occur: "A+B+C" counts 1 and is
    // split, "A+B-C" counts 2 and is refused.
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
        // After a trailing operator, begin equals value.size(); find then returns npos and substr
        // gives an empty last value instead of throwing, so "A+" becomes "A" and "".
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
        // The cut is at the first '=' only, so a path may contain further ones.
        case FilterKey::position:
            // The key itself ends in the '='.
            criteria.referencePath.emplace(text.substr(text.find('=') + 1));
            break;
        case FilterKey::tag: {
            // Not null here: keyOf found its entry in the same table for the same text.
            const KeyEntry* entry = entryOf(text);
            criteria.tag = TagCriterion::parse(
                entry->tag, std::string_view(text).substr(entry->prefix.size()), criteria.problem);
            break;
        }
        case FilterKey::fen:
            // 4 is the length of "fen=".
            criteria.fen = FenCriterion::parse(std::string_view(text).substr(4), criteria.problem);
            break;
        case FilterKey::unrecognised:
            break;
    }
    criteria.text = std::move(text);
    return criteria;
}

FilterQuery parseQuery(std::span<const std::string> texts) {
    FilterQuery query;
    for (const std::string& text : texts) query.push_back(parseCriteria(text));
    return query;
}

bool isSingleClassic(const FilterQuery& query) {
    if (query.size() != 1) return false;
    const FilterKey key = query.front().key;
    return key != FilterKey::tag && key != FilterKey::fen;
}

std::vector<std::string> queryInputs(const FilterQuery& query) {
    std::vector<std::string> inputs;
    for (const FilterCriteria& c : query) {
        if (c.referencePath) inputs.push_back(c.referencePath->opened);
    }
    return inputs;
}

bool checkCombinedQuery(const FilterQuery& query) {
    for (const FilterCriteria& c : query) {
        switch (c.key) {
            case FilterKey::unrecognised:
                printFailure("Unrecognized filter criteria [%s].\n", c.text.c_str());
                filterHelp();
                return false;
            case FilterKey::tag:
            case FilterKey::fen:
                if (c.key == FilterKey::tag ? !c.tag : !c.fen) {
                    printFailure("Bad filter criteria [%s]: %s.\n", c.text.c_str(),
                                 c.problem.c_str());
                    return false;
                }
                break;
            case FilterKey::eco:
            case FilterKey::player:
                if (!c.search) {
                    warnMixedOperators();
                    return false;
                }
                if (c.key == FilterKey::eco && c.search->op == '-' && c.search->values.size() < 2) {
                    printFailure("Not enough ECO codes for a RANGE search.\n");
                    return false;
                }
                // "player=A*B" splits into 2 values and passes; "player=A*B*C" gives 3 and is
                // refused. With '+' or '-' any number is accepted.
                if (c.key == FilterKey::player && c.search->op == '*' &&
                    c.search->values.size() != 2) {
                    printFailure("Exactly 2 players must be specified for an AND search.\n");
                    return false;
                }
                break;
            // The reference file is not opened here, so a true result does not promise that it can
            // be read; movesTest reports such a failure itself.
            case FilterKey::moves:
            case FilterKey::position:
                break;
        }
    }
    return true;
}

void warnMixedOperators() {
    printFailure("WARNING: Mixing AND/OR/RANGE search operators is not supported.\n");
}

}  // namespace gambix
