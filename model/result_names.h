// The results by name: the key scripts use, the caption people read, the unit.
// No Qt here.
#pragma once

#include <array>
#include <string_view>

#include "model/budget.h"

namespace gainwise {

struct ResultName {
    Result result;
    std::string_view key;      // JSON key and command-line name ("netReturn")
    std::string_view caption;  // as the caption beside the result label reads
    std::string_view unit;
};

// In Result order: kResultNames[static_cast<int>(r)].result == r.
extern const std::array<ResultName, kResultCount> kResultNames;

inline const ResultName& resultName(Result result) { return kResultNames[static_cast<std::size_t>(result)]; }

// The result with this key, or nullptr.
const ResultName* findResult(std::string_view key);

}  // namespace gainwise
