#include "gltf/shape_tessellation.h"

#include <cmath>

#include "gltf/frame_mapping.h"
#include "gltf/hull_faces.h"

namespace morvex {
namespace {

constexpr int SEGMENTS = 24;       // around the y axis
constexpr int ARC_STEPS = 8;       // from a pole to the equator
constexpr double PI = 3.14159265358979323846;

// A point of a profile revolved about y: radius, height and the normal's
// radial and y parts.
struct ProfilePoint {
    double radius;
    double height;
    double normal_radial;
    double normal_y;
};

void add_vertex(RenderMesh& mesh, const Vec3& position, const Vec3& normal) {
    mesh.positions.insert(mesh.positions.end(), {static_cast<float>(position.x), static_cast<float>(position.y),
                                                 static_cast<float>(position.z)});
    mesh.normals.insert(mesh.normals.end(),
                        {static_cast<float>(normal.x), static_cast<float>(normal.y), static_cast<float>(normal.z)});
}

// One strip of the profile, bottom to top, revolved; rings of radius 0 get
// triangles rather than quads of which two corners coincide.
void revolve(RenderMesh& mesh, const std::vector<ProfilePoint>& strip) {
    // Indices count vertices, not floats, hence the division by 3; the offset lets cylinder_mesh
    // revolve several strips into one mesh.
    const std::uint32_t first = static_cast<std::uint32_t>(mesh.positions.size() / 3);
    for (const ProfilePoint& point : strip) {
        // A ring has 25 vertices for 24 segments, so that index j + 1 needs no wrapping. The
        // modulo gives the last one angle 0 again, and the seam closes exactly instead of by a
        // rounded sin(2 PI).
        for (int j = 0; j <= SEGMENTS; ++j) {
            const double angle = 2.0 * PI * (j % SEGMENTS) / SEGMENTS;
            const double s = std::sin(angle), c = std::cos(angle);
            add_vertex(mesh, {point.radius * s, point.height, point.radius * c},
                       {point.normal_radial * s, point.normal_y, point.normal_radial * c});
        }
    }
    const std::uint32_t ring = SEGMENTS + 1;
    for (std::size_t k = 0; k + 1 < strip.size(); ++k) {
        for (std::uint32_t j = 0; j < SEGMENTS; ++j) {
            const std::uint32_t low = first + static_cast<std::uint32_t>(k) * ring + j, high = low + ring;
            // Where the lower ring is a point, low and low + 1 coincide, so the first triangle is
            // left out; where the upper one is, high and high + 1 do, so the second is. Both run
            // counter-clockwise seen from outside, provided the strip is listed bottom to top, or
            // outer edge to centre for a top cap.
            if (strip[k].radius > 0.0) mesh.indices.insert(mesh.indices.end(), {low, low + 1, high + 1});
            if (strip[k + 1].radius > 0.0) mesh.indices.insert(mesh.indices.end(), {low, high + 1, high});
        }
    }
}

// A half sphere's arc from a pole (bottom when `lower`) to the equator, or back.
std::vector<ProfilePoint> arc(double radius, double centre, bool lower) {
    std::vector<ProfilePoint> points;
    for (int step = 0; step <= ARC_STEPS; ++step) {
        // Steps of 11.25 degrees, from -90 to 0 for the lower half and from 0 to 90 for the upper,
        // so heights rise in both.
        const double angle = (lower ? -0.5 * PI : 0.0) + 0.5 * PI * step / ARC_STEPS;
        const double c = std::cos(angle), s = std::sin(angle);
        // The pole's radius is set to exactly 0 because cos of the rounded PI / 2 is a tiny
        // nonzero number, which revolve would take for a real ring. The normal is the point's
        // direction from the arc's centre.
        points.push_back({step == (lower ? 0 : ARC_STEPS) ? 0.0 : radius * c, centre + radius * s, c, s});
    }
    return points;
}

std::vector<ProfilePoint> rounded(double radius, double length) {
    std::vector<ProfilePoint> profile = arc(radius, -0.5 * length, true);
    const std::vector<ProfilePoint> top = arc(radius, 0.5 * length, false);
    // With a length, both equators stay and the band between them is the straight wall, its
    // normals horizontal at both ends. At length 0 they coincide, so the second is dropped: 9 + 8
    // = 17 rings, or 425 vertices and 720 triangles.
    profile.insert(profile.end(), top.begin() + (length > 0.0 ? 0 : 1), top.end());
    return profile;
}

Vec3 difference(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(const Vec3& a, const Vec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

Vec3 unit_or_up(const Vec3& v) {
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The negated test also catches NaN. Zero-area faces and vertices used by no triangle end
    // here, and +y keeps their normals of unit length.
    if (!(length > 0.0) || !std::isfinite(length)) return {0.0, 1.0, 0.0};
    return {v.x / length, v.y / length, v.z / length};
}

// Fans out from the first corner: four corners give (0, 1, 2) and (0, 2, 3). The corners must
// number at least three, be convex and run counter-clockwise seen from outside, as the normal
// comes from the first three.
void add_flat_face(RenderMesh& mesh, const std::vector<Vec3>& corners) {
    const std::uint32_t first = static_cast<std::uint32_t>(mesh.positions.size() / 3);
    const Vec3 normal = unit_or_up(cross(difference(corners[1], corners[0]), difference(corners[2], corners[0])));
    for (const Vec3& corner : corners) add_vertex(mesh, corner, normal);
    for (std::uint32_t i = 1; i + 1 < corners.size(); ++i) mesh.indices.insert(mesh.indices.end(), {first, first + i, first + i + 1});
}

}  // namespace

RenderMesh box_mesh(const Vec3& extents) {
    RenderMesh mesh;
    const Vec3 half = {0.5 * extents.x, 0.5 * extents.y, 0.5 * extents.z};
    for (int axis = 0; axis < 3; ++axis) {
        for (double side : {1.0, -1.0}) {
            // u, v, the face's normal: a right-handed triple of axes.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            std::vector<Vec3> corners;
            for (const auto& [cu, cv] : {std::pair{-1.0, -1.0}, std::pair{1.0, -1.0}, std::pair{1.0, 1.0}, std::pair{-1.0, 1.0}}) {
                Vec3 corner;
                component(corner, axis) = side * component(half, axis);
                component(corner, u) = cu * component(half, u);
                // On the negative side v is mirrored, which reverses the order of the corners so
                // that the face points outward there too.
                component(corner, v) = side * cv * component(half, v);
                corners.push_back(corner);
            }
            // A face with a zero side has no area. For extents (2, 0, 2) both x faces are skipped
            // here, then the +y face is added and returned alone; with two zero extents the mesh
            // stays empty.
            if (component(extents, u) == 0.0 || component(extents, v) == 0.0) continue;
            add_flat_face(mesh, corners);
            if (component(extents, axis) == 0.0) return mesh;
        }
    }
    return mesh;
}

RenderMesh sphere_mesh(double radius) { return capsule_mesh(radius, 0.0); }

RenderMesh capsule_mesh(double radius, double length) {
    RenderMesh mesh;
    revolve(mesh, rounded(radius, length));
    return mesh;
}

RenderMesh cylinder_mesh(double radius, double length) {
    RenderMesh mesh;
    const double top = 0.5 * length;
    // Caps and wall are separate strips, so the rim has vertices with both normals and shades as a
    // sharp edge. At length 0 the bottom cap and wall would collapse onto the top one.
    if (length > 0.0) {
        revolve(mesh, {{0.0, -top, 0.0, -1.0}, {radius, -top, 0.0, -1.0}});
        revolve(mesh, {{radius, -top, 1.0, 0.0}, {radius, top, 1.0, 0.0}});
    }
    revolve(mesh, {{radius, top, 0.0, 1.0}, {0.0, top, 0.0, 1.0}});
    return mesh;
}

RenderMesh cone_mesh(double radius, double length) {
    RenderMesh mesh;
    const double top = 0.5 * length, slant = std::sqrt(radius * radius + length * length);
    revolve(mesh, {{0.0, -top, 0.0, -1.0}, {radius, -top, 0.0, -1.0}});
    revolve(mesh, {{radius, -top, length / slant, radius / slant}, {0.0, top, length / slant, radius / slant}});
    return mesh;
}

RenderMesh hull_mesh(const std::vector<Vec3>& points) {
    RenderMesh mesh;
    std::vector<std::vector<std::uint32_t>> faces;
    hull_faces(points, faces);
    for (const std::vector<std::uint32_t>& face : faces) {
        std::vector<Vec3> corners;
        for (std::uint32_t corner : face) corners.push_back(points[corner]);
        if (corners.size() >= 3) add_flat_face(mesh, corners);
    }
    return mesh;
}

RenderMesh triangle_mesh(const std::vector<Vec3>& vertices, const std::vector<std::uint32_t>& indices,
                         bool reverse_winding) {
    RenderMesh mesh;
    mesh.indices = indices;
    std::vector<Vec3> normals(vertices.size());
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        // Swapped before the normal is computed, so that the normals turn with the winding.
        if (reverse_winding) std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
        const Vec3& a = vertices[mesh.indices[t]];
        // Left unnormalised: its length is twice the triangle's area, so larger triangles weigh
        // more in the average. Every index must be below vertices.size(), as none is checked.
        const Vec3 face = cross(difference(vertices[mesh.indices[t + 1]], a), difference(vertices[mesh.indices[t + 2]], a));
        for (int corner = 0; corner < 3; ++corner) {
            Vec3& normal = normals[mesh.indices[t + corner]];
            normal = {normal.x + face.x, normal.y + face.y, normal.z + face.z};
        }
    }
    for (std::size_t i = 0; i < vertices.size(); ++i) add_vertex(mesh, vertices[i], unit_or_up(normals[i]));
    return mesh;
}

}  // namespace morvex
