// The bytes the program holds on the heap now, for tests that check that something does
// not grow with the length of a run. Under AddressSanitizer its allocator answers; else
// glibc's.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define VELMIRA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMIRA_TEST_ASAN 1
#endif
#endif

#ifdef VELMIRA_TEST_ASAN
// The sanitizer runtime's own count (its header does not come with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace velmira::test {

inline size_t heapInUse() {
#ifdef VELMIRA_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

} // namespace velmira::test
