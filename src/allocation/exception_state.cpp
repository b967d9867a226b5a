#include "allocation/exception_state.h"

#include <exception>

namespace morvex {

void make_exception_state() {
    // Reading the state makes it. The read is volatile: the compiler drops a
    // call to a pure function whose value is unused.
    volatile int exceptions_in_flight = std::uncaught_exceptions();
    static_cast<void>(exceptions_in_flight);
}

}  // namespace morvex
