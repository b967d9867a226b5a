// The Scene's vector.
#pragma once

namespace morvex {

// Values are doubles: they hold the 32-bit floats of documents and of
// single-precision Bullet data exactly, and the values of double-precision
// Bullet data as written. Writing to Bullet narrows them to 32 bits.
struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

}  // namespace morvex
