// The C++ runtime allocates a thread's exception state at the thread's first
// throw, and ends the process when it cannot: a thread whose first exception
// is a std::bad_alloc thrown when memory has run out never reports it.
#pragma once

namespace morvex {

// Has the calling thread's exception state made now, while memory is there.
void make_exception_state();

}  // namespace morvex
