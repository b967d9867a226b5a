// Reads the scene document's schema into a Scene.
#pragma once

#include "document/document_reader.h"
#include "scene/scene.h"

namespace morvex {

// Reads the document under reader.current into the Scene. On failure returns
// false with the failure recorded in the reader.
bool read_scene(DocumentReader& reader, Scene& scene);

}  // namespace morvex
