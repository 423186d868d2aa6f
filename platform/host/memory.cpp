#include "platform/memory.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velmira::platform {

void limitAllocatorArenas(int32_t arenas) {
#if defined(__GLIBC__)
    // A limit the player set in the environment wins.
    if (std::getenv("MALLOC_ARENA_MAX")) return;
    mallopt(M_ARENA_MAX, arenas);
#else
    (void)arenas;
#endif
}

} // namespace velmira::platform
