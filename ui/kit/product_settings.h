// The product's own texts: who makes it and how to reach them. They are kept here, in one
// place, so that a distributor can put in their own without touching the window code.
#pragma once

#include <array>
#include <string_view>

namespace gainwise::product {

inline constexpr std::string_view kApplicationTitle = "Gainwise";

// Splash panel.
inline constexpr std::string_view kAuthorsLine = "The Gainwise developers";
inline constexpr std::array<std::string_view, 3> kInstitutionLines = {
    "Gainwise Project",
    "Open Tools for Livestock Budgets",
    "Free software for cattle producers and their advisers",
};
inline constexpr std::string_view kPublicationLine = "Publication GW-1";
inline constexpr std::string_view kNoticeLine = "Free software, provided without warranty";
// The project's version, from the build (CMake's project() line).
inline constexpr std::string_view kBuildLabel = "Build " GAINWISE_VERSION;

// ABOUT.
inline constexpr std::string_view kEarlierPackageSentence =
    "This software is a modification and update of an earlier backgrounding budget package of "
    "its makers, the Gainwise Project (Publication GW-0).";
inline constexpr std::string_view kMakersInstitution = "the Gainwise Project";
inline constexpr std::array<std::string_view, 3> kContactLines = {
    "Budget model maintainer, telephone 555-0101, e-mail model@gainwise.invalid",
    "Window and printing maintainer, telephone 555-0102, e-mail window@gainwise.invalid",
    "Scenario file maintainer, telephone 555-0103, e-mail scenarios@gainwise.invalid",
};

}  // namespace gainwise::product
