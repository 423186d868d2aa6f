// Planted interface pictures: "sys_bogus.png" is left out of the reference beside it.
#pragma once

inline constexpr char kBox[] = "sys_box_normal.png";
inline constexpr char kBogus[] = "sys_bogus.png";
