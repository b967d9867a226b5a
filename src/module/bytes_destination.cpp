#include "module/bytes_destination.h"

#include <new>

namespace morvex {

unsigned char* BytesDestination::make_room(std::size_t size) {
    InterpreterUnlock::Relock relock(unlock_);
    bytes_ = PyRef(PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size)));
    if (!bytes_) {
        // The MemoryError is raised again when the exception reaches the module's function.
        PyErr_Clear();
        throw std::bad_alloc();
    }
    return reinterpret_cast<unsigned char*>(PyBytes_AS_STRING(bytes_.get()));
}

}  // namespace morvex
