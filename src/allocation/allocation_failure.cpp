#include "allocation/allocation_failure.h"

#include <cstdlib>
#include <exception>
#include <new>

#include <LinearMath/btAlignedAllocator.h>

namespace morvex {
namespace {

// Zeroed, as Bullet's own allocator gives them.
void* allocate_or_throw(std::size_t size) {
    void* block = std::calloc(1, size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void release(void* block) { std::free(block); }

bool install_bullet_allocator() {
    btAlignedAllocSetCustom(allocate_or_throw, release);
    return true;
}

}  // namespace

void prepare_allocation_failure() {
    static const bool installed = install_bullet_allocator();
    static_cast<void>(installed);
    // Reads the thread's exception state, which the first throw would
    // otherwise allocate, with the process out of memory. The read is
    // volatile: the compiler drops a call to a pure function whose value is
    // unused.
    volatile int exceptions_in_flight = std::uncaught_exceptions();
    static_cast<void>(exceptions_in_flight);
}

}  // namespace morvex
