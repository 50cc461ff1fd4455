#include "commands/filter/position_window.h"

namespace gambix {

bool reachesEndPosition(std::span<const FENString> positions, std::string_view reference,
                        std::size_t referenceCount) {
    const std::size_t lowest = referenceCount >= 4 ? referenceCount - 4 : 0;
    // From the end of the game backwards: the first hit decides.
    for (std::size_t i = positions.size(); i > lowest;) {
        --i;
        if (placementText(positions[i]) == reference) return true;
    }
    return false;
}

}  // namespace gambix
