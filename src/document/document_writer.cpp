#include "document/document_writer.h"

namespace morvex {

bool write_document(const Scene&, PyObject*) {
    PyErr_SetString(PyExc_NotImplementedError, "Document writing is not built yet");
    return false;
}

}  // namespace morvex
