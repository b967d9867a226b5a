#include "document/scene_reading.h"

namespace morvex {

bool read_scene(DocumentReader& reader, Scene&) {
    reader.error_type = PyExc_NotImplementedError;
    reader.message = "Document reading is not built yet";
    return false;
}

}  // namespace morvex
