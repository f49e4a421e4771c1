// Text that spreadsheets read the same everywhere: RFC 4180 fields and numbers written with a
// '.' decimal point, no grouping and no currency, whatever the user's regional settings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gainwise {

// The shortest text that reads back as the same double ("0.1", "-86.93", "1e+21").
std::string shortestNumber(double value);

// One field, quoted when it holds a comma, a double quote, a carriage return or a line feed
// (double quotes inside doubled).
std::string csvField(std::string_view text);

// The fields joined by commas, ended by CR LF.
std::string csvRecord(const std::vector<std::string>& fields);

}  // namespace gainwise
