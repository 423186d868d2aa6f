// How the process's memory allocator is set up.
#pragma once

#include <cstdint>

namespace velmira::platform {

// Lets every thread allocate from at most `arenas` shared pools. By default the C
// library gives each thread that allocates its own pool (up to eight per core), and the
// program's many short-lived threads - the music stream, the picture worker, the sound
// server's and the media framework's - leave each of them holding freed memory it never
// returns, so that a long session keeps growing. Call it first thing, before any thread
// starts; nothing happens where the C library has no such setting.
void limitAllocatorArenas(int32_t arenas);

} // namespace velmira::platform
