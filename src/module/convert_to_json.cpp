#include "module/convert_to_json.h"

#include "allocation/exception_state.h"
#include "module/bullet_argument.h"
#include "module/document_writing.h"
#include "module/raise_error.h"
#include "module/report_writing.h"

namespace morvex {

PyObject* convert_to_json(PyObject* data) {
    make_exception_state();
    try {
        Scene scene;
        if (!read_bullet_argument(data, scene)) return nullptr;
        return document_of(scene).release();
    } catch (const std::exception&) {
        return raise_caught_exception();
    }
}

PyObject* convert_to_json_with_report(PyObject* data, bool skip_unsupported, DocumentSchema schema) {
    make_exception_state();
    try {
        ReadingOptions options;
        options.skip_unsupported = skip_unsupported;
        options.schema = schema;
        options.constraint_class_in_messages = true;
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
