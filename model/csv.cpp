/*
 * Turns numbers and strings into CSV text: csvRecord passes each field through csvField for
 * quoting, while numbers become text beforehand through shortestNumber.
 */
#include "model/csv.h"

#include <charconv>

namespace gainwise {

std::string shortestNumber(double value) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;  // 32 characters hold every double
    return std::string(buffer, end);
}

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        // The text 5" pipe, 2 m comes out as "5"" pipe, 2 m".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string csvRecord(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        line += csvField(fields[i]);
    }
    line += "\r\n";
    return line;
}

}  // namespace gainwise
