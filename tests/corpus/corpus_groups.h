// The groups of the shared corpora that corpus tests run over, one test
// each so that they run in parallel: the two large files alone, the other
// folders whole.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support_files/test_support.h"

namespace gambix::testing {

inline const std::vector<std::string> corpusGroups = {
    "large/pgnmentor-players.pgn", "large/gnuchess-book_1.02.pgn", "medium", "tricky", "eco",
};

// The .pgn files of one group (nothing when the corpora are absent).
inline std::vector<std::filesystem::path> corpusGroupFiles(const std::string& group) {
    std::vector<std::filesystem::path> files;
    auto root = corpusRoot();
    if (!root) return files;
    auto base = *root / group;
    if (std::filesystem::is_regular_file(base)) return {base};
    for (const auto& f : corpusPgnFiles()) {
        if (f.string().starts_with(base.string() + "/")) files.push_back(f);
    }
    return files;
}

inline std::string groupTestName(const std::string& group) {
    std::string name;
    for (char c : group) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

}  // namespace gambix::testing
