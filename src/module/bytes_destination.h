// A bytes object as the destination of written bytes: made, with the lock
// taken back for that moment only, when the core knows their size; the core
// then fills it without the lock. The object is new and referred to by
// nothing else until the conversion returns it.
#pragma once

#include "bullet_writing/byte_destination.h"
#include "document/py_ref.h"
#include "module/interpreter_unlock.h"

namespace morvex {

class BytesDestination : public ByteDestination {
public:
    // `bytes` must outlive the unlocked scope, so that it is released with the lock held.
    BytesDestination(InterpreterUnlock& unlock, PyRef& bytes) : unlock_(unlock), bytes_(bytes) {}
    unsigned char* make_room(std::size_t size) override;

private:
    InterpreterUnlock& unlock_;
    PyRef& bytes_;
};

}  // namespace morvex
