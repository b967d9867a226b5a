#include "module/convert_from_gltf.h"

#include <string>
#include <vector>

#include "allocation/exception_state.h"
#include "gltf/gltf_reader.h"
#include "module/document_writing.h"
#include "module/interpreter_unlock.h"
#include "module/raise_error.h"
#include "module/report_writing.h"

namespace morvex {
namespace {

// The bytes of each item; the list keeps them alive for the call.
bool given_buffers(PyObject* buffers, std::vector<GivenBuffer>& given) {
    if (buffers == Py_None) return true;
    if (!PyList_Check(buffers)) {
        PyErr_Format(PyExc_TypeError, "buffers must be None or a list, got %s", Py_TYPE(buffers)->tp_name);
        return false;
    }
    // One slot per list item, so a None leaves its slot at the default and later buffers keep
    // their index: [None, b"ab"] gives two slots, of which only slot 1 is filled, with length 2.
    given.resize(static_cast<std::size_t>(PyList_GET_SIZE(buffers)));
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(buffers); ++i) {
        PyObject* item = PyList_GET_ITEM(buffers, i);
        if (item == Py_None) continue;
        char* contents = nullptr;
        Py_ssize_t length = 0;
        if (!PyBytes_Check(item)) {
            PyErr_Format(PyExc_TypeError, "buffers[%zd] must be bytes or None, got %s", i, Py_TYPE(item)->tp_name);
            return false;
        }
        if (PyBytes_AsStringAndSize(item, &contents, &length) < 0) return false;
        given[static_cast<std::size_t>(i)] = {true, reinterpret_cast<const unsigned char*>(contents),
                                              static_cast<std::size_t>(length)};
    }
    return true;
}

std::size_t file_bytes(PyObject* data, const std::vector<GivenBuffer>& given) {
    std::size_t bytes = static_cast<std::size_t>(PyBytes_GET_SIZE(data));
    for (const GivenBuffer& buffer : given) bytes += buffer.length;
    return bytes;
}

// The limit given, or the default of the file's bytes.
bool document_limit(PyObject* max_document_size, std::size_t file_bytes, std::size_t& limit) {
    if (max_document_size == Py_None) {
        limit = default_document_limit(file_bytes);
        return true;
    }
    if (!PyLong_Check(max_document_size)) {
        PyErr_Format(PyExc_TypeError, "max_document_size must be None or an int, got %s",
                     Py_TYPE(max_document_size)->tp_name);
        return false;
    }
    limit = PyLong_AsSize_t(max_document_size);
    if (limit == static_cast<std::size_t>(-1) && PyErr_Occurred()) {
        // Negative ints and ints beyond size_t.
        PyErr_Clear();
        PyErr_SetString(PyExc_ValueError, "max_document_size must be from 0 to the largest size_t");
        return false;
    }
    return true;
}

}  // namespace

PyObject* convert_from_gltf(PyObject* data, PyObject* buffers, bool skip_unsupported, PyObject* max_document_size,
                            bool allow_empty) {
    make_exception_state();
    try {
        if (!PyBytes_Check(data)) {
            PyErr_Format(PyExc_TypeError, "Binary array (bytes) is expected, got %s", Py_TYPE(data)->tp_name);
            return nullptr;
        }
        std::vector<GivenBuffer> given;
        std::size_t limit = 0;
        if (!given_buffers(buffers, given) || !document_limit(max_document_size, file_bytes(data, given), limit))
            return nullptr;
        ReadingOptions options;
        options.skip_unsupported = skip_unsupported;
        options.allow_empty = allow_empty;
        Scene scene;
        ReadingReport report;
        std::string error;
        bool read = false;
        {
            InterpreterUnlock unlock;
            read = read_gltf(reinterpret_cast<const unsigned char*>(PyBytes_AS_STRING(data)),
                             static_cast<std::size_t>(PyBytes_GET_SIZE(data)), given, options, limit, scene, report,
                             error);
        }
        if (!read) {
            raise_error(PyExc_ValueError, error);
            return nullptr;
        }
        PyRef document = document_of(scene);
        PyRef report_dict = document ? make_report(report) : PyRef();
        return report_dict ? PyTuple_Pack(2, document.get(), report_dict.get()) : nullptr;
    } catch (const std::exception&) {
        return raise_caught_exception();
    }
}

}  // namespace morvex
