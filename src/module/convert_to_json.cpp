#include "module/convert_to_json.h"

#include "allocation/exception_state.h"
#include "document/document_writer.h"
#include "module/bullet_argument.h"
#include "module/raise_error.h"
#include "module/report_writing.h"

namespace morvex {
namespace {

// The document of the Scene with its "$schema", or null with the Python error set.
PyRef document_of(const Scene& scene) {
    PyRef document(PyDict_New());
    if (!document || !write_document(scene, document.get())) return PyRef();
    PyRef schema(PyUnicode_FromString(SCHEMA_URL));
    if (!schema || PyDict_SetItemString(document.get(), "$schema", schema.get()) < 0) return PyRef();
    return document;
}

}  // namespace

PyObject* convert_to_json(PyObject* data) {
    make_exception_state();
    try {
        Scene scene;
        ReadingReport report;
        if (!read_bullet_argument(data, ReadingOptions(), scene, report)) return nullptr;
        return document_of(scene).release();
    } catch (const std::exception&) {
        return raise_caught_exception();
    }
}

PyObject* convert_to_json_with_report(PyObject* data, bool skip_unsupported) {
    make_exception_state();
    try {
        ReadingOptions options;
        options.skip_unsupported = skip_unsupported;
        Scene scene;
        ReadingReport report;
        if (!read_bullet_argument(data, options, scene, report)) return nullptr;
        PyRef document = document_of(scene);
        if (!document) return nullptr;
        PyRef report_dict = make_report(report);
        if (!report_dict) return nullptr;
        return PyTuple_Pack(2, document.get(), report_dict.get());
    } catch (const std::exception&) {
        return raise_caught_exception();
    }
}

}  // namespace morvex
