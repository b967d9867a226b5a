#include "module/convert_to_gltf.h"

#include <string>
#include <vector>

#include "gltf/gltf_writer.h"
#include "module/bullet_argument.h"
#include "module/document_argument.h"
#include "module/interpreter_unlock.h"
#include "module/raise_error.h"
#include "module/written_bytes.h"

namespace morvex {
namespace {

// glTF's JSON is UTF-8: a name of Bullet data that is not raises the
// UnicodeDecodeError convert_to_json raises for it.
template <typename Map>
bool names_are_utf8(const Map& elements) {
    for (const auto& entry : elements) {
        PyRef name(PyUnicode_DecodeUTF8(entry.first.data(), static_cast<Py_ssize_t>(entry.first.size()), "strict"));
        if (!name) return false;
    }
    return true;
}

PyObject* gltf_and_warnings(PyObject* source, bool binary, std::vector<std::string>& warnings) {
    try {
        Scene scene;
        const bool read = PyBytes_Check(source) ? read_bullet_argument(source, scene)
                                                : read_document_argument(source, scene);
        if (!read || !names_are_utf8(scene.bodies) || !names_are_utf8(scene.constraints)) return nullptr;
        std::vector<char> bytes;
        std::string error;
        bool written = false;
        {
            InterpreterUnlock unlock;
            GltfParts parts;
            written = write_gltf(scene, parts, warnings, error);
            if (written && binary) written = make_glb(parts, bytes, error);
            if (written && !binary) bytes = make_gltf_text(parts);
        }
        return written_bytes(written, bytes, error);
    } catch (const std::exception&) {
        return raise_caught_exception();
    }
}

}  // namespace

PyObject* convert_to_gltf(PyObject* source, bool binary) {
    std::vector<std::string> warnings;
    return gltf_and_warnings(source, binary, warnings);
}

PyObject* convert_to_gltf_with_warnings(PyObject* source, bool binary) {
    std::vector<std::string> warnings;
    PyRef bytes(gltf_and_warnings(source, binary, warnings));
    PyRef lines(bytes ? PyList_New(0) : nullptr);
    if (!lines) return nullptr;
    for (const std::string& warning : warnings) {
        PyRef line(PyUnicode_DecodeUTF8(warning.data(), static_cast<Py_ssize_t>(warning.size()), "strict"));
        if (!line || PyList_Append(lines.get(), line.get()) < 0) return nullptr;
    }
    return PyTuple_Pack(2, bytes.get(), lines.get());
}

}  // namespace morvex
