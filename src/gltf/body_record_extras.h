// The fields of a physics-02 body record that glTF has no member for, kept as
// members of the body node's extras.morvex under their document keys, each
// left out where it is Bullet's default.
#pragma once

#include <string>

#include <simdjson.h>

#include "scene/scene.h"

namespace morvex {

// What glTF itself holds of the body, and so stays out of the extras.
struct HeldInGltf {
    bool velocities = false;  // the motion's linearVelocity and angularVelocity
    bool filter = false;      // a collision filter of the same meaning
};

// Appends ",KEY:VALUE" per field; false where a number is not finite.
bool append_record_extras(const Body& body, const HeldInGltf& held, std::string& members);

// Whether the body holds a field other than Bullet's default.
bool has_record_fields(const Body& body);

// The fields the extras hold, over those the body has; the body's type is read.
void read_record_extras(simdjson::dom::element morvex, Body& body);

}  // namespace morvex
