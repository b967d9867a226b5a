// Python's cyclic garbage collector, held off while a document is built: the
// document's millions of new lists and dicts would otherwise set off
// collections that walk all of them and free nothing. The objects stay
// tracked, so the finished document is collected as usual.
#pragma once

#include "document/py_ref.h"

namespace morvex {

class CollectorPause {
public:
    CollectorPause() = default;
    CollectorPause(const CollectorPause&) = delete;
    CollectorPause& operator=(const CollectorPause&) = delete;
    // Switches the collector back on if start() switched it off, keeping any
    // exception already set.
    ~CollectorPause();

    // Switches the collector off if it is on. On failure returns false with
    // a Python exception set.
    bool start();

private:
    PyRef gc_module_;  // set while the collector is off on our account
};

}  // namespace morvex
