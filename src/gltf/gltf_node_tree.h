// glTF's node tree flattened: every node of the scene with its world
// transform and the body it belongs to (its nearest ancestor, itself
// included, that is a body node).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <simdjson.h>

#include "scene/scene.h"

namespace morvex {

constexpr std::int64_t NO_NODE = -1;

struct GltfNode {
    std::string name;
    bool named = false;
    std::vector<std::uint64_t> children;
    std::int64_t mesh = NO_NODE;
    Transform local;
    simdjson::dom::element physics;  // the node's KHR_physics_rigid_bodies object, if any
    simdjson::dom::element morvex;   // the node's extras.morvex, if any
    bool has_physics = false;
    bool has_morvex = false;
    bool in_scene = false;
    std::int64_t parent = NO_NODE;
    std::int64_t body = NO_NODE;
    bool moving = false;  // the body is a node with a motion
    Transform world;
};

// False with the message for a node tree that is no tree (a node twice, a cycle).
bool flatten_node_tree(simdjson::dom::element asset, std::vector<GltfNode>& nodes, std::string& error);

// How a scale of zero flattens a node: glTF disables a collider under a
// scale of zero on all three axes; one on some axes leaves a flat shape.
enum class ZeroScale { none, some_axes, all_axes };

// Of the node's world basis, and of every local basis from the root to it.
ZeroScale zero_scale(const std::vector<GltfNode>& nodes, std::uint64_t node);

// The node's transform relative to an ancestor's, composed down the tree.
Transform relative_to(const std::vector<GltfNode>& nodes, std::uint64_t node, std::int64_t ancestor);

}  // namespace morvex
