#pragma once
// Memory freed by big buffers, handed back to the system. The allocator keeps what is freed
// for the process: a thread of its own allocates from an area of its own, which would keep
// the peak of the largest file it read, and after the first big buffer freed, buffers of
// that size are no longer mapped one by one, so pictures let go of would stay held too.

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zirk {

inline void give_back_freed_memory() {
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

}  // namespace zirk
