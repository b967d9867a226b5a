// Bullet binary -> Scene, without the interpreter: takes the axis trailer off,
// checks the rest, reads its records straight from the chunks when they are
// in this build's own layout, else through Bullet's file loader from a
// private copy, and decodes its rigid bodies, shapes and constraints. Data
// without the trailer gets the coordinate system its world record's gravity
// tells.
#pragma once

#include <cstddef>
#include <string>

#include "scene/reading_report.h"
#include "scene/scene.h"

namespace morvex {

// Fills an empty Scene. On data that cannot be read it returns false with the
// message in `error` (raised as ValueError). Memory exhaustion throws
// std::bad_alloc. The input is never written.
bool read_bullet(const unsigned char* data, std::size_t length, Scene& scene, std::string& error);

// The same, with what the Scene could not hold counted in `report`, and left
// out where the options say so, and the numbers that are NaN or infinite,
// which the Scene keeps.
bool read_bullet(const unsigned char* data, std::size_t length, const ReadingOptions& options, Scene& scene,
                 ReadingReport& report, std::string& error);

}  // namespace morvex
