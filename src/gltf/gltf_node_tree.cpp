#include "gltf/gltf_node_tree.h"

#include "gltf/json_values.h"
#include "gltf/transform_math.h"
#include "scene/format_text.h"

namespace morvex {
namespace {

using simdjson::dom::element;

// Takes an element or the result of a lookup, so a missing key fails at get() like a value of the
// wrong type. The size is checked before anything is written, which keeps numbers within count. A
// failure midway leaves the earlier slots overwritten, so callers use them only on true.
template <typename Value>
bool read_numbers(Value value, double* numbers, std::size_t count) {
    simdjson::dom::array array;
    if (value.get(array) != simdjson::SUCCESS || array.size() != count) return false;
    std::size_t i = 0;
    for (element item : array) {
        if (item.get(numbers[i++]) != simdjson::SUCCESS) return false;
    }
    return true;
}

// glTF's T * R * S, or its column-major matrix.
Transform local_transform(element node) {
    Transform transform;
    double matrix[16];
    if (read_numbers(node["matrix"], matrix, 16)) {
        // Items 0-2, 4-6 and 8-10 are the basis columns and 12-14 the translation; the bottom row
        // (3, 7, 11, 15) is not read. A node with a matrix does not have its other transform
        // members read.
        for (int column = 0; column < 3; ++column)
            transform.basis[column] = {matrix[4 * column], matrix[4 * column + 1], matrix[4 * column + 2]};
        transform.translation = {matrix[12], matrix[13], matrix[14]};
        return transform;
    }
    double triple[3];
    if (read_numbers(node["translation"], triple, 3)) transform.translation = {triple[0], triple[1], triple[2]};
    double q[4];
    if (read_numbers(node["rotation"], q, 4)) basis_of({q[0], q[1], q[2], q[3]}, transform.basis);
    if (read_numbers(node["scale"], triple, 3)) {
        // Scaling the columns of the rotation gives R * S, so the scale acts along the node's own
        // axes: a scale of (2, 1, 1) doubles basis[0] alone.
        for (int i = 0; i < 3; ++i) {
            Vec3& column = transform.basis[i];
            column = {column.x * triple[i], column.y * triple[i], column.z * triple[i]};
        }
    }
    return transform;
}

// has_physics is tested first because without it physics is a default-constructed element, which
// must not be queried.
bool has_member(const GltfNode& node, const char* key) {
    return node.has_physics && node.physics[key].error() == simdjson::SUCCESS;
}

// A node with a motion is a moving body, its colliders those below it; a
// collider outside every body, or a node the writer marked as one, is a
// static body.
void find_body(GltfNode& node, std::int64_t index) {
    if (node.moving) return;
    if (has_member(node, "motion")) {
        node.body = index;
        node.moving = true;
    } else if (node.body == NO_NODE &&
               (has_member(node, "collider") || has_member(node, "trigger") || (node.has_morvex && value_or<bool>(node.morvex["body"], false)))) {
        node.body = index;
    }
}

GltfNode read_node(element node) {
    GltfNode result;
    std::string_view name;
    result.named = node["name"].get(name) == simdjson::SUCCESS;
    result.name = std::string(name);
    simdjson::dom::array children;
    if (node["children"].get(children) == simdjson::SUCCESS) {
        // An item that is no index stays, as one past every node: the tree check refuses it.
        for (element child : children) {
            std::uint64_t index = UINT64_MAX;
            result.children.push_back(child.get(index) == simdjson::SUCCESS ? index : UINT64_MAX);
        }
    }
    std::uint64_t mesh = 0;
    if (node["mesh"].get(mesh) == simdjson::SUCCESS) result.mesh = static_cast<std::int64_t>(mesh);
    result.local = local_transform(node);
    result.has_physics = node["extensions"]["KHR_physics_rigid_bodies"].get(result.physics) == simdjson::SUCCESS;
    result.has_morvex = node["extras"]["morvex"].get(result.morvex) == simdjson::SUCCESS;
    return result;
}

}  // namespace

bool flatten_node_tree(element asset, std::vector<GltfNode>& nodes, std::string& error) {
    simdjson::dom::array list;
    if (asset["nodes"].get(list) == simdjson::SUCCESS) {
        nodes.reserve(list.size());
        for (element node : list) nodes.push_back(read_node(node));
    }
    const std::uint64_t scene = unsigned_or(asset, "scene", 0);
    simdjson::dom::array roots;
    // An asset without such a scene, or a scene without nodes, is no error: every node stays out
    // of the scene.
    if (asset["scenes"].at(scene)["nodes"].get(roots) != simdjson::SUCCESS) return true;
    std::vector<std::uint64_t> pending;
    for (element root : roots) {
        std::uint64_t index = 0;
        if (root.get(index) != simdjson::SUCCESS || index >= nodes.size() || nodes[index].in_scene) {
            error = "The scene's root nodes are not distinct nodes";
            return false;
        }
        // Marked when queued, not when visited, so a node reached twice is found before it is
        // queued again. This also ends the walk on a cycle, since no node enters pending twice.
        nodes[index].in_scene = true;
        pending.push_back(index);
    }
    // Parents before children: each node's world transform and body follow from its parent's.
    while (!pending.empty()) {
        const std::uint64_t index = pending.back();
        pending.pop_back();
        // The reference and the parent pointer stay valid because nodes does not grow during the
        // walk.
        GltfNode& node = nodes[index];
        const GltfNode* parent = node.parent == NO_NODE ? nullptr : &nodes[node.parent];
        node.world = parent ? compose(parent->world, node.local) : node.local;
        node.body = parent ? parent->body : NO_NODE;
        node.moving = parent && parent->moving;
        find_body(node, static_cast<std::int64_t>(index));
        for (std::uint64_t child : node.children) {
            if (child >= nodes.size() || nodes[child].in_scene) {
                error = format_text("Node #%llu: its children are not nodes of their own",
                                    static_cast<unsigned long long>(index));
                return false;
            }
            nodes[child].in_scene = true;
            nodes[child].parent = static_cast<std::int64_t>(index);
            pending.push_back(child);
        }
    }
    return true;
}

bool is_zero(const Vec3& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; }

ZeroScale zero_scale(const std::vector<GltfNode>& nodes, std::uint64_t node) {
    const Vec3 (&world)[3] = nodes[node].world.basis;
    if (is_zero(world[0]) && is_zero(world[1]) && is_zero(world[2])) return ZeroScale::all_axes;
    for (std::int64_t at = static_cast<std::int64_t>(node); at != NO_NODE; at = nodes[at].parent) {
        const Vec3 (&local)[3] = nodes[at].local.basis;
        if (is_zero(local[0]) || is_zero(local[1]) || is_zero(local[2])) return ZeroScale::some_axes;
    }
    return ZeroScale::none;
}

// Iterative, since a file may nest nodes deeper than the stack would hold calls.
Transform relative_to(const std::vector<GltfNode>& nodes, std::uint64_t node, std::int64_t ancestor) {
    std::vector<std::uint64_t> path;
    // The ancestor's own transform is left out. With NO_NODE as ancestor the climb ends past the
    // root, and the result is the node's transform in the scene.
    for (std::int64_t at = static_cast<std::int64_t>(node); at != ancestor && at != NO_NODE; at = nodes[at].parent)
        path.push_back(static_cast<std::uint64_t>(at));
    if (path.empty()) return Transform();
    // The outermost transform as it is: composing with the identity would turn -0 into 0.
    Transform result = nodes[path.back()].local;
    // The path runs from the node upwards, so it is composed backwards: for a node C under B under
    // the ancestor A it gives B.local * C.local.
    for (auto at = path.rbegin() + 1; at != path.rend(); ++at) result = compose(result, nodes[*at].local);
    return result;
}

}  // namespace morvex
