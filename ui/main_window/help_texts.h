// Every text the help area shows: the 39 caption labels' explanations, the general
// instructions, the help on the scenario commands and the information text.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace gainwise {

struct HelpLabelText {
    std::string_view labelName;  // the caption label that explains itself on a click
    std::string_view caption;    // what the label shows
    std::string_view helpText;   // one paragraph, spaces exactly as written
};

inline constexpr int kHelpLabelCount = 39;
extern const std::array<HelpLabelText, kHelpLabelCount> kHelpLabels;

// The help text of a caption label, or nullptr when the label has none.
const HelpLabelText* findHelpLabel(std::string_view labelName);

extern const std::string_view kGeneralInstructions;   // HELP
extern const std::string_view kScenarioCommandsHelp;  // a click on the files panel's free area

// ABOUT: seven lines, the second, fourth and sixth empty.
std::vector<std::string> aboutLines();

}  // namespace gainwise
