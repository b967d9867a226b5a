#include "allocation/bullet_allocations.h"

#include <cstddef>
#include <cstring>
#include <exception>
#include <new>

#include <LinearMath/btAlignedAllocator.h>

#include "allocation/exception_state.h"

namespace morvex {
namespace {

using Link = BulletAllocations::Link;

// Each block starts with its link; operator new's alignment holds after it.
static_assert(sizeof(Link) % alignof(std::max_align_t) == 0);

// The list of the thread's conversion, null outside one. Initial-exec: the
// variable is in the thread's static block, which exists from the thread's
// start, where a dynamic one would be allocated at its first use, however
// little memory is left then.
__attribute__((tls_model("initial-exec"))) thread_local Link* conversion_blocks = nullptr;

void unlink(Link* link) {
    link->previous->next = link->next;
    link->next->previous = link->previous;
}

void link_alone(Link* link) { link->previous = link->next = link; }

void* allocate(std::size_t size) {
    auto* link = static_cast<Link*>(::operator new(sizeof(Link) + size));
    // Zeroed, as Bullet's own allocator gives its blocks.
    std::memset(link + 1, 0, size);
    Link* list = conversion_blocks;
    if (list == nullptr) {
        link_alone(link);
    } else {
        link->previous = list;
        link->next = list->next;
        list->next->previous = link;
        list->next = link;
    }
    return link + 1;
}

void release(void* block) {
    if (block == nullptr) return;
    Link* link = static_cast<Link*>(block) - 1;
    unlink(link);
    ::operator delete(link);
}

// Set as the core is loaded.
[[maybe_unused]] const bool installed = (btAlignedAllocSetCustom(allocate, release), true);

}  // namespace

BulletAllocations::BulletAllocations()
    : outer_blocks_(conversion_blocks), exceptions_at_start_(std::uncaught_exceptions()) {
    make_exception_state();
    link_alone(&blocks_);
    conversion_blocks = &blocks_;
}

BulletAllocations::~BulletAllocations() {
    conversion_blocks = outer_blocks_;
    const bool unwinding = std::uncaught_exceptions() > exceptions_at_start_;
    while (blocks_.next != &blocks_) {
        Link* link = blocks_.next;
        unlink(link);
        if (unwinding) {
            ::operator delete(link);
        } else {
            link_alone(link);
        }
    }
}

}  // namespace morvex
