// splitCriteria on arbitrary criteria texts, read in silence: either
// nothing for a value that mixes operators, or values that, joined by
// their operator, give back the text after the first '='.
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/filter/filter_routines.h"
#include "fuzz_support.h"

using namespace gambix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::QuietConsole quiet;
    const std::string criteria(reinterpret_cast<const char*>(data), size);
    const auto search = splitCriteria(criteria);
    // Compared with a fresh copy of the input bytes, so a split that wrote into its argument would
    // show here.
    if (std::string(reinterpret_cast<const char*>(data), size) != criteria)
        fuzzing::fail("the criteria text changed");
    // Only the first '=' separates: "a=b=c" has the value "b=c", and a text without '=' has an
    // empty value.
    const std::size_t equals = criteria.find('=');
    const std::string_view value = equals == std::string::npos
                                       ? std::string_view()
                                       : std::string_view(criteria).substr(equals + 1);
    // The QuietConsole above reset the status, so a failure seen here comes from this input.
    if (Console::instance().exitStatus() != 0) fuzzing::fail("reading the criteria failed the run");
    int operators = 0;
    // Counts kinds of operator, not occurrences: "A+B+C" gives 1, "A+B-C" gives 2.
    for (char op : {'*', '+', '-'}) operators += value.find(op) != std::string_view::npos ? 1 : 0;
    if (!search) {
        if (operators < 2) fuzzing::fail("no values, yet the operators are not mixed");
        return 0;
    }
    if (operators > 1) fuzzing::fail("values for a value that mixes operators");
    // An empty list would join to an empty text and pass the last check when the value is empty.
    if (search->values.empty()) fuzzing::fail("no values at all");
    std::string joined;
    // Empty pieces count too: "A++B" must come back as "A", "" and "B" to join to the same text.
    for (std::size_t i = 0; i < search->values.size(); ++i) {
        if (i > 0) joined.push_back(search->op);
        joined += search->values[i];
    }
    if (joined != value) fuzzing::fail("the values do not give back the criteria's value");
    return 0;
}
