#include "gltf/limit_signs.h"

namespace morvex {

double limit_sign(const FrameMapping& mapping, int scene_axis, bool angular) {
    if (!angular) return mapping.sign[scene_axis];
    return -mapping.sign[scene_axis] * (mapping.mirrored ? -1.0 : 1.0);
}

}  // namespace morvex
