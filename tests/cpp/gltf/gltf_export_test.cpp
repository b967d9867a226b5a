#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "gltf/frame_mapping.h"
#include "gltf/gltf_writer.h"
#include "gltf/shape_tessellation.h"
#include "gltf/transform_math.h"

namespace morvex {
namespace {

using D = AxisDirection;

// The system names the direction of the scene's x, y and z in turn, and x_axis_in_gltf is where
// its unit x must land. The mapping is mirrored when the three images have determinant -1: right,
// backward, up become (1,0,0), (0,0,1), (0,1,0), which is left-handed, while forward in place of
// backward turns the sign to +1.
struct MappingCase {
    CoordinateSystem system;
    Vec3 x_axis_in_gltf;
    bool mirrored;
};

TEST(FrameMapping, MapsEachAxisToItsDirectionInGltf) {
    const MappingCase cases[] = {
        {{D::right, D::up, D::backward}, {1, 0, 0}, false},
        {{D::right, D::backward, D::up}, {1, 0, 0}, true},
        {{D::right, D::forward, D::up}, {1, 0, 0}, false},
        {{D::up, D::backward, D::right}, {0, 1, 0}, false},
        {{D::forward, D::right, D::up}, {0, 0, -1}, true},
    };
    for (const MappingCase& c : cases) {
        FrameMapping mapping;
        std::string error;
        ASSERT_TRUE(make_frame_mapping(c.system, mapping, error)) << error;
        const Vec3 x = to_gltf(mapping, Vec3{1.0, 0.0, 0.0});
        EXPECT_EQ(x.x, c.x_axis_in_gltf.x);
        EXPECT_EQ(x.y, c.x_axis_in_gltf.y);
        EXPECT_EQ(x.z, c.x_axis_in_gltf.z);
        EXPECT_EQ(mapping.mirrored, c.mirrored);
        // Three different magnitudes and one negative sign make a swapped axis or a lost sign
        // visible. The comparison is exact, since mapping axes onto axes only reorders and negates
        // numbers.
        const Vec3 back = from_gltf(mapping, to_gltf(mapping, Vec3{1.5, -2.0, 3.25}));
        EXPECT_EQ(back.x, 1.5);
        EXPECT_EQ(back.y, -2.0);
        EXPECT_EQ(back.z, 3.25);
    }
}

// Forward and backward are two directions of one axis, and a repeated up leaves an axis out as
// well. Either way the three directions do not span space, so no mapping exists.
TEST(FrameMapping, RefusesSystemsWithoutThreeAxes) {
    FrameMapping mapping;
    std::string error;
    EXPECT_FALSE(make_frame_mapping({D::right, D::forward, D::backward}, mapping, error));
    EXPECT_EQ(error, "Coordinate system [right, forward, backward] cannot be mapped to glTF: its directions are not "
                     "three different axes");
    EXPECT_FALSE(make_frame_mapping({D::up, D::up, D::right}, mapping, error));
}

TEST(FrameMapping, KeepsRotationsRotationsThroughAMirror) {
    FrameMapping mapping;
    std::string error;
    ASSERT_TRUE(make_frame_mapping({D::right, D::backward, D::up}, mapping, error));
    // A quarter turn about z in a mirrored system. Mirroring only one side of the matrix would
    // give determinant -1, which no quaternion can express; the mirror has to act on both sides,
    // where its two signs cancel.
    Transform turned;
    turned.basis[0] = {0.0, 1.0, 0.0};
    turned.basis[1] = {-1.0, 0.0, 0.0};
    const Transform mapped = to_gltf(mapping, turned);
    EXPECT_TRUE(is_rotation(mapped.basis));
    EXPECT_TRUE(same_transform(from_gltf(mapping, mapped), turned));
}

TEST(TransformMath, QuaternionGivesTheRotationBack) {
    Transform transform;
    const double angle = 0.7;
    transform.basis[0] = {std::cos(angle), std::sin(angle), 0.0};
    transform.basis[1] = {-std::sin(angle), std::cos(angle), 0.0};
    Vec3 basis[3];
    basis_of(quaternion_of(transform.basis), basis);
    for (int i = 0; i < 3; ++i) {
        // The tolerance is a few rounding steps of a double near 1, as the way through the
        // quaternion need not give back the very same bits.
        EXPECT_NEAR(basis[i].x, transform.basis[i].x, 1e-15);
        EXPECT_NEAR(basis[i].y, transform.basis[i].y, 1e-15);
        EXPECT_NEAR(basis[i].z, transform.basis[i].z, 1e-15);
    }
}

// Every triangle of a closed convex mesh faces away from its centre, and its normals are unit vectors.
void expect_outward(const RenderMesh& mesh) {
    // Without this an empty mesh would pass, as the loops below would not run.
    ASSERT_FALSE(mesh.indices.empty());
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        // Positions lie flat as x, y, z, so vertex k starts at element 3 * k.
        const float* a = &mesh.positions[3 * mesh.indices[t]];
        const float* b = &mesh.positions[3 * mesh.indices[t + 1]];
        const float* c = &mesh.positions[3 * mesh.indices[t + 2]];
        // The cross product of the edges a to b and a to c, which points to the side from which
        // the corners run counter-clockwise, the front face in glTF.
        const double n[3] = {(b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1]),
                             (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]),
                             (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])};
        // a + b + c is three times the triangle's centre, and its length does not matter for the
        // sign. The origin must lie strictly inside the mesh: a triangle whose plane passes
        // through it gives 0 and fails.
        EXPECT_GT(n[0] * (a[0] + b[0] + c[0]) + n[1] * (a[1] + b[1] + c[1]) + n[2] * (a[2] + b[2] + c[2]), 0.0)
            << "triangle " << t / 3;
    }
    for (std::size_t v = 0; v < mesh.normals.size(); v += 3) {
        // The normals are floats, hence the wider tolerance than for doubles.
        EXPECT_NEAR(std::hypot(mesh.normals[v], mesh.normals[v + 1], mesh.normals[v + 2]), 1.0, 1e-6);
    }
}

TEST(ShapeTessellation, ClosedShapesFaceOutward) {
    expect_outward(box_mesh({1.0, 2.0, 3.0}));
    expect_outward(sphere_mesh(0.5));
    expect_outward(capsule_mesh(0.5, 2.0));
    expect_outward(cylinder_mesh(0.5, 2.0));
    // The last point lies inside the tetrahedron of the other four. A hull that kept it as a
    // corner would have triangles through the origin, which expect_outward refuses.
    expect_outward(hull_mesh({{-1, -1, -1}, {1, -1, -1}, {0, 1, -1}, {0, 0, 1}, {0, 0, 0}}));
}

TEST(ShapeTessellation, FlatBoxIsItsRectangle) {
    // With no height the box shrinks to two triangles over four corners at half the extents, x =
    // -1 or 1 and z = -2 or 2, with the normal along +y.
    const RenderMesh mesh = box_mesh({2.0, 0.0, 4.0});
    EXPECT_EQ(mesh.indices.size(), 6u);
    const std::vector<float> expected = {-1, 0, -2, -1, 0, 2, 1, 0, 2, 1, 0, -2};
    EXPECT_EQ(mesh.positions, expected);
    EXPECT_EQ(mesh.normals[1], 1.0f);
}

// The name and the mass show up in the texts expected below: "crate" in the refusals, 2 in the
// JSON's motion.
Scene one_body(ShapeParameters parameters) {
    Scene scene;
    Body body;
    body.type = BodyType::dynamic;
    body.mass = 2.0;
    body.shape.parameters = std::move(parameters);
    scene.bodies.emplace("crate", std::move(body));
    return scene;
}

TEST(GltfWriter, RefusesShapesTheExtensionCannotHold) {
    const std::pair<ShapeParameters, const char*> cases[] = {
        {SphereParameters{0.0}, "Body 'crate': a sphere with radius 0 cannot be written to glTF"},
        {BoxParameters{{1.0, 0.0, 0.0}}, "Body 'crate': a box with extents 1, 0, 0 cannot be written to glTF"},
        {BoxParameters{{1.0, -1.0, 1.0}}, "Body 'crate': a box with extents 1, -1, 1 cannot be written to glTF"},
        {CapsuleParameters{{Axis::x, -0.5, 1.0}},
         "Body 'crate': a capsule with radius -0.5 and length 1 cannot be written to glTF"},
        {CylinderParameters{{Axis::y, 0.5, -1.0}},
         "Body 'crate': a cylinder with radius 0.5 and length -1 cannot be written to glTF"},
    };
    // Each case starts with fresh parts and an empty error, so no message can carry over from the
    // case before.
    for (const auto& [parameters, message] : cases) {
        GltfParts parts;
        std::string error;
        EXPECT_FALSE(write_gltf(one_body(parameters), parts, error));
        EXPECT_EQ(error, message);
    }
}

TEST(GltfWriter, GlbHoldsTheJsonAndTheBufferInPaddedChunks) {
    GltfParts parts;
    std::string error;
    ASSERT_TRUE(write_gltf(one_body(BoxParameters{{1.0, 2.0, 3.0}}), parts, error)) << error;
    std::vector<char> glb;
    ASSERT_TRUE(make_glb(parts, glb, error)) << error;
    ASSERT_EQ(std::string(glb.data(), 4), "glTF");
    std::uint32_t words[5];
    std::memcpy(words, glb.data() + 4, sizeof(words));
    EXPECT_EQ(words[0], 2u);
    EXPECT_EQ(words[1], glb.size());
    EXPECT_EQ(words[2] % 4, 0u);
    EXPECT_EQ(std::string(glb.data() + 16, 4), "JSON");
    const std::string json(glb.data() + 20, words[2]);
    EXPECT_NE(json.find("\"box\":{\"size\":[1,2,3]}"), std::string::npos) << json;
    // Bullet's inertia of a 1 x 2 x 3 box of mass 2, m (b^2 + c^2) / 12 and so on, in 32 bits.
    EXPECT_NE(json.find("\"motion\":{\"mass\":2,\"inertiaDiagonal\":[2.1666667461395264,1.6666667461395264,"
                        "0.8333333730697632],\"centerOfMass\":[0,0,0]}"),
              std::string::npos)
        << json;
    EXPECT_EQ(std::string(glb.data() + 20 + words[2] + 4, 4), std::string("BIN\0", 4));
    std::string parsed_json;
    const unsigned char* binary = nullptr;
    std::size_t binary_length = 0;
    ASSERT_TRUE(split_glb(reinterpret_cast<const unsigned char*>(glb.data()), glb.size(), parsed_json, binary,
                          binary_length, error));
    EXPECT_EQ(binary_length, (parts.binary.size() + 3) / 4 * 4);
    EXPECT_EQ(std::memcmp(binary, parts.binary.data(), parts.binary.size()), 0);
}

TEST(GltfWriter, GlbLengthsStopAtTheirThirtyTwoBits) {
    // 12 bytes of header, 8 of each chunk's header, each chunk padded to 4 bytes.
    struct Case {
        std::size_t json, binary;
        bool fits;
        std::uint32_t total;
    };
    const Case cases[] = {
        {1, 0, true, 24},
        {4, 5, true, 40},
        {4, 0xFFFFFFFFu - 38, true, 0xFFFFFFFCu},
        {4, 0xFFFFFFFFu - 34, false, 0},
        {0xFFFFFFFFu - 20 - 3, 0, true, 0xFFFFFFFCu},
        {0xFFFFFFFFu, 0, false, 0},
        {SIZE_MAX, 0, false, 0},
        {SIZE_MAX - 2, 0, false, 0},
        {4, SIZE_MAX, false, 0},
        {SIZE_MAX / 2, SIZE_MAX / 2, false, 0},
    };
    for (const Case& c : cases) {
        std::uint32_t total = 0;
        EXPECT_EQ(glb_length(c.json, c.binary, total), c.fits) << c.json << " + " << c.binary;
        if (c.fits) {
            EXPECT_EQ(total, c.total) << c.json << " + " << c.binary;
        }
    }
}

TEST(GltfWriter, DataUriDecodesToTheBuffer) {
    GltfParts parts;
    std::string error;
    ASSERT_TRUE(write_gltf(one_body(SphereParameters{0.5}), parts, error)) << error;
    const std::vector<char> text = make_gltf_text(parts);
    const std::string json(text.begin(), text.end());
    const std::size_t start = json.find("data:");
    std::vector<unsigned char> bytes;
    // The URI runs from "data:" to the quote that closes its JSON string. Unlike the GLB chunk it
    // carries no padding bytes, so the decoded bytes must equal the buffer in length too.
    ASSERT_TRUE(decode_data_uri(json.substr(start, json.find('"', start) - start), bytes));
    EXPECT_EQ(bytes, parts.binary);
}

}  // namespace
}  // namespace morvex
