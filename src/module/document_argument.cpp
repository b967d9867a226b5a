/*
 * Fills a Scene from a Python document by running read_scene over a DocumentReader.
 */
#include "module/document_argument.h"

#include "document/scene_reading.h"
#include "module/raise_error.h"

namespace morvex {

bool read_document_argument(PyObject* document, Scene& scene) {
    DocumentKeys keys;
    if (!make_document_keys(keys)) return false;
    DocumentReader reader(document, keys);
    if (read_scene(reader, scene)) return true;
    // An exception already set by Python is kept rather than replaced with the reader's message.
    if (!reader.exception_set) raise_error(reader.error_type, error_text(reader));
    return false;
}

}  // namespace morvex
