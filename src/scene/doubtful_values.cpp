#include "scene/doubtful_values.h"

#include <cmath>

#include "scene/enum_names.h"
#include "scene/format_text.h"

namespace morvex {
namespace {

double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The largest difference between a product of two axes and that of an
// orthonormal basis (1 for an axis with itself, 0 for two axes).
double orthonormal_error(const Vec3 (&basis)[3]) {
    double error = 0.0;
    for (int i = 0; i < 3; ++i) {
        for (int j = i; j < 3; ++j) error = std::fmax(error, std::fabs(dot(basis[i], basis[j]) - (i == j)));
    }
    return error;
}

// The path is composed only for a line: most scenes have none.
void check_basis(const Transform& transform, const char* group, const std::string& name, const char* place,
                 std::vector<std::string>& lines) {
    const double error = orthonormal_error(transform.basis);
    if (error > ORTHONORMAL_TOLERANCE)
        lines.push_back(format_text("/%s/%s%s/basis: not orthonormal (off by %g): Bullet takes it as a rotation",
                                    group, name.c_str(), place, error));
}

// 0 for right, 1 for up, 2 for forward and backward.
int axis_of(AxisDirection direction) {
    return direction == AxisDirection::right ? 0 : direction == AxisDirection::up ? 1 : 2;
}

}  // namespace

void find_doubtful_coordinate_system(const CoordinateSystem& system, std::vector<std::string>& lines) {
    const int axes = (1 << axis_of(system.x)) | (1 << axis_of(system.y)) | (1 << axis_of(system.z));
    if (axes == 7) return;
    lines.push_back(format_text("/coordinate_system: %s, %s, %s are not three different axes (one right, one up, "
                                "one forward or backward)",
                                to_name(system.x), to_name(system.y), to_name(system.z)));
}

void find_doubtful_body(const std::string& name, const Body& body, std::vector<std::string>& lines) {
    check_basis(body.transform, "bodies", name, "/transform", lines);
    check_basis(body.shape.transform, "bodies", name, "/shape/transform", lines);
    const auto* box = std::get_if<BoxParameters>(&body.shape.parameters);
    if (box && box->extents.z >= 0.0 && box->extents.z < FLAT_BOX_THICKNESS)
        lines.push_back(format_text("/bodies/%s/shape/extents/2: %g makes Bullet's 2D box (btBox2dShape), which "
                                    "Bullet's importer drops (\"error: no shape found\")",
                                    name.c_str(), box->extents.z));
    if (body.type == BodyType::kinematic && body.mass != 0.0)
        lines.push_back(format_text("/bodies/%s/mass: a kinematic body with mass %g: Bullet's importer restores no "
                                    "flags and rebuilds it as a dynamic body",
                                    name.c_str(), body.mass));
}

void find_doubtful_constraint(const std::string& name, const Constraint& constraint, std::vector<std::string>& lines) {
    check_basis(constraint.transform, "constraints", name, "/transform", lines);
}

}  // namespace morvex
