// Bullet data read into a physics-02 Scene, and a Scene written as data, for
// round trips through the Scene.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bullet_reading/bullet_reader.h"
#include "bullet_writing/bullet_writer.h"
#include "scene/axis_footer.h"

namespace morvex {

inline Scene read_as_physics_02(const std::vector<char>& data, ReadingReport& report) {
    ReadingOptions options;
    options.schema = DocumentSchema::physics_02;
    Scene scene;
    std::string error;
    EXPECT_TRUE(read_bullet(reinterpret_cast<const unsigned char*>(data.data()), data.size(), options, scene, report,
                            error))
        << error;
    return scene;
}

// The Bullet data of the written scene, without its axis trailer.
inline std::vector<char> written_data(const Scene& scene) {
    std::vector<char> bytes;
    std::string error;
    EXPECT_TRUE(write_bullet(scene, bytes, error)) << error;
    if (bytes.size() >= FOOTER_SIZE) bytes.resize(bytes.size() - FOOTER_SIZE);
    return bytes;
}

}  // namespace morvex
