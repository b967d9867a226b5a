// Bullet's allocations in a conversion, made to fail cleanly.
//
// Bullet's default allocator zeroes the block a failed malloc did not give,
// writing to the null pointer. This one takes its blocks from operator new,
// which throws std::bad_alloc, as the file loader's own `new` does, and the
// core's callers report that as running out of memory. Bullet is not written
// for exceptions: a constructor that throws half way loses what it allocated
// before (btDefaultCollisionConfiguration its pools, btDefaultSerializer its
// copy of the DNA). So every block is linked into the list of the thread's
// conversion, and a conversion that ends by an exception frees what is left.
//
// Bullet's allocator functions are the process's: this one is installed when
// the core is loaded, before any Bullet block exists, and every Bullet user in
// the process gets it. Outside a conversion a block belongs to no list.
#pragma once

namespace morvex {

// Declared first in a conversion, before any Bullet object, so that it ends
// last. Also has the thread's exception state made (see exception_state.h).
class BulletAllocations {
public:
    BulletAllocations();
    BulletAllocations(const BulletAllocations&) = delete;
    BulletAllocations& operator=(const BulletAllocations&) = delete;
    // After an exception, frees the blocks still in the list; otherwise they
    // stay allocated and leave it.
    ~BulletAllocations();

    // What each block starts with.
    struct Link {
        Link* previous;
        Link* next;
    };

private:
    Link blocks_;
    Link* outer_blocks_;
    int exceptions_at_start_;
};

}  // namespace morvex
