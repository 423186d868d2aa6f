// A planted command table: "bogus" is a command the reference beside it leaves out.
#pragma once

#include <array>
#include <string_view>

inline constexpr std::array<std::string_view, 2> kCommandNames = {
    "wait",
    "bogus",
};
