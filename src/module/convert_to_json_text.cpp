#include "module/convert_to_json_text.h"

#include <climits>
#include <string>

#include "allocation/exception_state.h"
#include "json_text/scene_text_writing.h"
#include "module/bullet_argument.h"
#include "module/interpreter_unlock.h"
#include "module/raise_error.h"
#include "module/report_writing.h"

namespace morvex {
namespace {

bool indent_of(PyObject* indent, int& spaces) {
    spaces = 0;
    if (indent == Py_None) return true;
    // bool is a subclass of int in Python, so True would pass PyLong_Check and be taken as an
    // indent of 1.
    if (!PyLong_Check(indent) || PyBool_Check(indent)) {
        PyErr_Format(PyExc_TypeError, "indent must be None or an int, got %s", Py_TYPE(indent)->tp_name);
        return false;
    }
    const long value = PyLong_AsLong(indent);
    // PyLong_AsLong returns -1 both for a real -1 and for an int too large for long; only the
    // latter sets an exception. A real -1 goes on to the range check below.
    if (value == -1 && PyErr_Occurred()) return false;
    if (value < 0 || value > INT_MAX) {
        PyErr_SetString(PyExc_ValueError, "indent must not be negative");
        return false;
    }
    spaces = static_cast<int>(value);
    return true;
}

// The blocks copied once, into the bytes.
PyObject* bytes_count_and_report(const TextBlocks& text, const Scene& scene, const ReadingReport& report) {
    PyRef bytes(PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(text_length(text))));
    if (!bytes) return nullptr;
    copy_text(text, PyBytes_AS_STRING(bytes.get()));
    PyRef report_dict = make_report(report);
    if (!report_dict) return nullptr;
    // N hands over the reference that release() gives up, without adding one, while O would leak
    // it; n takes a Py_ssize_t.
    return Py_BuildValue("(NnN)", bytes.release(), static_cast<Py_ssize_t>(scene.bodies.size()),
                         report_dict.release());
}

}  // namespace

PyObject* convert_to_json_text(PyObject* data, PyObject* indent, bool skip_unsupported, DocumentSchema schema) {
    make_exception_state();
    try {
        int spaces = 0;
        ReadingOptions options;
        options.skip_unsupported = skip_unsupported;
        options.schema = schema;
        options.constraint_class_in_messages = true;
        Scene scene;
        ReadingReport report;
        if (!indent_of(indent, spaces) || !read_bullet_argument(data, options, scene, report)) return nullptr;
        TextBlocks text;
        std::string undecodable_name;
        bool written = false;
        {
            InterpreterUnlock unlock;
            written = write_json_text(scene, spaces, text, undecodable_name);
        }
        if (!written) {
            // The UnicodeDecodeError convert_to_json raises for the name.
            PyRef name(PyUnicode_DecodeUTF8(undecodable_name.data(), static_cast<Py_ssize_t>(undecodable_name.size()),
                                            "strict"));
            return nullptr;
        }
        return bytes_count_and_report(text, scene, report);
    } catch (const std::exception&) {
        return raise_caught_exception();
    }
}

}  // namespace morvex
