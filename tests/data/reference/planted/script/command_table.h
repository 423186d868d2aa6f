// A planted command table: "bogus" is a command the reference beside it leaves out.
#pragma once

#include <array>
#include <string_view>

inline constexpr std::array<CommandSpec, 2> kCommands = {
    command_spec::make("wait", ArgumentKind::Milliseconds),
    command_spec::make("bogus"),
};
