#include "module/convert_text_to_bullet.h"

#include <string>
#include <string_view>

#include "allocation/exception_state.h"
#include "bullet_writing/bullet_writer.h"
#include "json_text/scene_text_reading.h"
#include "module/bytes_destination.h"
#include "module/interpreter_unlock.h"
#include "module/raise_error.h"

namespace morvex {
namespace {

// The UTF-8 of a str or the contents of bytes; false with TypeError for
// anything else. A str without a UTF-8 form gives empty text and true.
bool text_of(PyObject* text, std::string_view& utf8, bool& has_utf8) {
    has_utf8 = true;
    if (PyBytes_Check(text)) {
        utf8 = std::string_view(PyBytes_AS_STRING(text), static_cast<std::size_t>(PyBytes_GET_SIZE(text)));
        return true;
    }
    if (!PyUnicode_Check(text)) {
        PyErr_Format(PyExc_TypeError, "JSON text (str or bytes) is expected, got %s", Py_TYPE(text)->tp_name);
        return false;
    }
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text, &size);
    if (!data) {
        // Lone surrogates: json.loads reads such a str, and the caller with it.
        PyErr_Clear();
        has_utf8 = false;
        return true;
    }
    utf8 = std::string_view(data, static_cast<std::size_t>(size));
    return true;
}

// The tuple of the keys known where the key is, or None for a key of a later
// schema in a physics-01 document.
PyObject* known_keys_of(const UnknownKey& unknown) {
    if (unknown.later_schema_key) Py_RETURN_NONE;
    PyRef known(PyTuple_New(unknown.known_count));
    if (!known) return nullptr;
    for (int k = 0; k < unknown.known_count; ++k) {
        const std::string_view key = unknown.known[k].key;
        PyObject* text = PyUnicode_FromStringAndSize(key.data(), static_cast<Py_ssize_t>(key.size()));
        if (!text) return nullptr;
        PyTuple_SET_ITEM(known.get(), k, text);
    }
    return known.release();
}

// (path, key, the keys known there or None) of each unknown key.
PyObject* unknown_key_list(const std::vector<UnknownKey>& unknown_keys) {
    PyRef list(PyList_New(static_cast<Py_ssize_t>(unknown_keys.size())));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < unknown_keys.size(); ++i) {
        const UnknownKey& unknown = unknown_keys[i];
        PyRef known(known_keys_of(unknown));
        if (!known) return nullptr;
        PyObject* item = Py_BuildValue("(s#s#O)", unknown.path.data(), static_cast<Py_ssize_t>(unknown.path.size()),
                                       unknown.key.data(), static_cast<Py_ssize_t>(unknown.key.size()), known.get());
        if (!item) return nullptr;
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), item);
    }
    return list.release();
}

PyObject* line_list(const std::vector<std::string>& lines) {
    PyRef list(PyList_New(static_cast<Py_ssize_t>(lines.size())));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        PyObject* text = PyUnicode_DecodeUTF8(lines[i].data(), static_cast<Py_ssize_t>(lines[i].size()), "replace");
        if (!text) return nullptr;
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), text);
    }
    return list.release();
}

}  // namespace

PyObject* convert_text_to_bullet(PyObject* text) {
    std::string_view utf8;
    bool has_utf8 = false;
    if (!text_of(text, utf8, has_utf8)) return nullptr;
    if (!has_utf8) Py_RETURN_NONE;
    make_exception_state();
    try {
        Scene scene;
        TextReadingFault fault;
        TextReading reading = TextReading::refused;
        PyRef bytes;
        std::string error;
        TextWarnings warnings;
        bool written = false;
        {
            // The str or bytes cannot change and the caller keeps it alive.
            InterpreterUnlock unlock;
            BytesDestination destination(unlock, bytes);
            reading = read_json_text(utf8.data(), utf8.size(), scene, fault, &warnings);
            if (reading == TextReading::read) written = write_bullet(scene, destination, error);
        }
        if (reading == TextReading::refused) Py_RETURN_NONE;
        if (reading == TextReading::faulty) {
            raise_error(exception_type(fault.type), fault.text);
            return nullptr;
        }
        if (!written) {
            raise_error(PyExc_ValueError, error);
            return nullptr;
        }
        PyRef unknown(unknown_key_list(warnings.unknown_keys));
        if (!unknown) return nullptr;
        PyRef doubtful(line_list(warnings.doubtful_values));
        if (!doubtful) return nullptr;
        return Py_BuildValue("(NnNN)", bytes.release(), static_cast<Py_ssize_t>(scene.bodies.size()),
                             unknown.release(), doubtful.release());
    } catch (const std::exception&) {
        return raise_caught_exception();
    }
}

}  // namespace morvex
