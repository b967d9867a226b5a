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
        // The decoded string is thrown away; the decoding matters only for the exception it sets
        // when it fails.
        PyRef name(PyUnicode_DecodeUTF8(entry.first.data(), static_cast<Py_ssize_t>(entry.first.size()), "strict"));
        if (!name) return false;
    }
    return true;
}

}  // namespace

PyObject* convert_to_gltf(PyObject* source, bool binary, DocumentSchema schema) {
    try {
        Scene scene;
        ReadingOptions options;
        options.schema = schema;
        ReadingReport report;
        const bool read = PyBytes_Check(source) ? read_bullet_argument(source, options, scene, report)
                                                : read_document_argument(source, scene);
        if (!read || !names_are_utf8(scene.bodies) || !names_are_utf8(scene.constraints)) return nullptr;
        std::vector<char> bytes;
        std::string error;
        bool written = false;
        GltfParts parts;
        {
            InterpreterUnlock unlock;
            written = write_gltf(scene, parts, error);
            if (written && binary) written = make_glb(parts, bytes, error);
            if (written && !binary) bytes = make_gltf_text(parts);
        }
        if (written) {
            for (const std::string& warning : parts.warnings)
                if (PyErr_WarnEx(PyExc_UserWarning, warning.c_str(), 1) < 0) return nullptr;
        }
        return written_bytes(written, bytes, error);
    } catch (const std::exception&) {
        return raise_caught_exception();
    }
}

}  // namespace morvex
