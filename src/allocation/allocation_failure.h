// Running out of memory inside Bullet throws std::bad_alloc, which the core's
// callers report as a MemoryError. Bullet's default allocator zeroes the block
// a failed malloc did not give, writing to the null pointer; the loader's
// `new` throws, and throwing needs this thread's exception state, which the
// C++ runtime allocates on its first use.
#pragma once

namespace morvex {

// Called on entering the core, before Bullet allocates: installs Bullet's
// allocator functions once (they are the process's, so every Bullet user in
// it gets the throwing ones; blocks are still malloc's, zeroed as before),
// and has this thread's exception state made while memory is there.
void prepare_allocation_failure();

}  // namespace morvex
