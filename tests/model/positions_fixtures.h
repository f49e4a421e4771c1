// Bar positions for the model's tests, changed one bar at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/model.h"

namespace gainwise::testing {

// These positions with one bar moved.
inline Positions with(Positions positions, int slot, std::int32_t position) {
    positions[static_cast<std::size_t>(slot)] = position;
    return positions;
}

}  // namespace gainwise::testing
