#include "module/convert_from_json.h"

#include <string>

#include "allocation/exception_state.h"
#include "bullet_writing/bullet_writer.h"
#include "module/bytes_destination.h"
#include "module/document_argument.h"
#include "module/interpreter_unlock.h"
#include "module/raise_error.h"

namespace morvex {

PyObject* convert_from_json(PyObject* document) {
    make_exception_state();
    try {
        Scene scene;
        if (!read_document_argument(document, scene)) return nullptr;
        PyRef bytes;
        std::string error;
        bool written = false;
        {
            // The Scene is plain C++ data: the interpreter may run other
            // threads while Bullet builds and serializes it.
            InterpreterUnlock unlock;
            BytesDestination destination(unlock, bytes);
            written = write_bullet(scene, destination, error);
        }
        if (!written) {
            raise_error(PyExc_ValueError, error);
            return nullptr;
        }
        return bytes.release();
    } catch (const std::exception&) {
        return raise_caught_exception();
    }
}

}  // namespace morvex
