#include "scene/non_finite_numbers.h"

#include <cmath>

#include "scene/body_state_keys.h"
#include "scene/document_key_names.h"

namespace morvex {
namespace {

constexpr std::size_t NO_INDEX = static_cast<std::size_t>(-1);
// Doubles of this magnitude and above round to an infinity as float32 (the
// halfway point above FLT_MAX rounds to even, which is the infinity).
constexpr double FLOAT32_OVERFLOW = 0x1.ffffffp+127;

// Where the numbers being checked are: a key or an index below the place
// above, up to the element's section and name (or a section alone, as the
// world is). Made on the stack, so that checking a finite number builds
// nothing.
struct Place {
    const Place* above = nullptr;
    const char* key = nullptr;
    std::size_t index = NO_INDEX;
    const std::string* name = nullptr;  // of the element, at the top

    Place below(const char* below_key) const { return Place{this, below_key}; }
    Place at(std::size_t below_index) const { return Place{this, nullptr, below_index}; }

    std::string text(std::size_t index_below, std::size_t inner_index) const {
        std::string path = above ? above->text(NO_INDEX, NO_INDEX) : std::string();
        if (key) path += std::string("/") + key;
        if (index != NO_INDEX) path += "/" + std::to_string(index);
        if (name) path += "/" + *name;
        for (std::size_t item : {index_below, inner_index}) {
            if (item != NO_INDEX) path += "/" + std::to_string(item);
        }
        return path;
    }
};

template <typename Fields>
bool counts(const Fields&, const FieldKey<Fields>&) {
    return true;
}

// The breaking threshold is judged on its own.
bool counts(const ConstraintState&, const FieldKey<ConstraintState>& key) {
    return key.number != &ConstraintState::breaking_impulse_threshold;
}

// Bullet's hinge constructors leave the motor's values unset, and its
// serializer writes what the memory held: they count only with the motor on.
bool counts(const HingeFields& fields, const FieldKey<HingeFields>& key) {
    const bool motor = key.number == &HingeFields::motor_target_velocity || key.number == &HingeFields::max_motor_impulse;
    return !motor || fields.enable_angular_motor;
}

class Finder {
  public:
    Finder(Precision precision, std::size_t kept_paths, NonFiniteNumbers& found)
        : precision_(precision), kept_paths_(kept_paths), found_(found) {}

    void number(double value, const Place& place, std::size_t index = NO_INDEX, std::size_t inner_index = NO_INDEX) {
        if (precision_ == Precision::as_held ? std::isfinite(value) : std::fabs(value) < FLOAT32_OVERFLOW) return;
        ++found_.count;
        if (found_.paths.size() < kept_paths_) found_.paths.push_back(place.text(index, inner_index));
    }

    // The triple's components get the last index; a triple of a list gets its own before that.
    void triple(const Vec3& value, const Place& place, std::size_t index = NO_INDEX) {
        const double components[] = {value.x, value.y, value.z};
        for (std::size_t i = 0; i < 3; ++i) {
            if (index == NO_INDEX) {
                number(components[i], place, i);
            } else {
                number(components[i], place, index, i);
            }
        }
    }

    void triples(const std::vector<Vec3>& values, const Place& place) {
        for (std::size_t i = 0; i < values.size(); ++i) triple(values[i], place, i);
    }

    void transform(const Transform& transform, const Place& place) {
        triple(transform.translation, place.below(key_names::translation));
        const Place basis = place.below(key_names::basis);
        for (std::size_t i = 0; i < 3; ++i) triple(transform.basis[i], basis, i);
    }

    void limits(const Limits& limits, const Place& place) {
        triple(limits.upper, place.below(key_names::upper));
        triple(limits.lower, place.below(key_names::lower));
    }

    void shape(const Shape& shape, const Place& place) {
        transform(shape.transform, place.below(key_names::transform));
        std::visit([&](const auto& parameters) { this->parameters(parameters, place); }, shape.parameters);
        if (shape.has_margin) number(shape.margin, place.below(key_names::margin));
        if (shape.has_scaling) triple(shape.scaling, place.below(key_names::scaling));
        const Place children = place.below(key_names::children);
        for (std::size_t i = 0; i < shape.children.size(); ++i) {
            const Place child = children.at(i);
            transform(shape.children[i].transform, child.below(key_names::transform));
            this->shape(shape.children[i].shape, child.below(key_names::shape));
        }
    }

    void parameters(const NoShape&, const Place&) {}
    void parameters(const CompoundParameters&, const Place&) {}
    void parameters(const BoxParameters& box, const Place& place) { triple(box.extents, place.below(key_names::extents)); }
    void parameters(const SphereParameters& sphere, const Place& place) {
        number(sphere.radius, place.below(key_names::radius));
    }
    void parameters(const AxialParameters& axial, const Place& place) {
        number(axial.radius, place.below(key_names::radius));
        number(axial.length, place.below(key_names::length));
    }
    void parameters(const HullParameters& hull, const Place& place) { triples(hull.points, place.below(key_names::points)); }
    void parameters(const MeshParameters& mesh, const Place& place) {
        triples(mesh.vertices, place.below(key_names::vertices));
        triple(mesh.mesh_scaling, place.below(key_names::mesh_scaling));
    }
    void parameters(const MultiSphereParameters& spheres, const Place& place) {
        const Place list = place.below(key_names::spheres);
        for (std::size_t i = 0; i < spheres.centers.size(); ++i) {
            const Place sphere = list.at(i);
            triple(spheres.centers[i], sphere.below(key_names::center));
            if (i < spheres.radii.size()) number(spheres.radii[i], sphere.below(key_names::radius));
        }
    }
    void parameters(const PlaneParameters& plane, const Place& place) {
        triple(plane.normal, place.below(key_names::normal));
        number(plane.constant, place.below(key_names::constant));
    }

    void motion(const BodyMotion& motion, const Place& place) {
        for (const auto& entry : MOTION_TRIPLE_KEYS) triple(motion.*entry.member, place.below(entry.key));
        for (const auto& entry : MOTION_NUMBER_KEYS) number(motion.*entry.member, place.below(entry.key));
        triple(motion.gravity, place.below(key_names::gravity));
        triple(motion.local_inertia, place.below(key_names::local_inertia));
    }

    void collision(const BodyCollision& collision, const Place& place) {
        for (const auto& entry : COLLISION_NUMBER_KEYS) number(collision.*entry.member, place.below(entry.key));
        triple(collision.anisotropic_friction, place.below(key_names::anisotropic_friction));
    }

    void body(const std::string& name, const Body& body) {
        const Place section{nullptr, key_names::bodies};
        const Place place{&section, nullptr, NO_INDEX, &name};
        number(body.mass, place.below(key_names::mass));
        number(body.friction, place.below(key_names::friction));
        number(body.restitution, place.below(key_names::restitution));
        transform(body.transform, place.below(key_names::transform));
        shape(body.shape, place.below(key_names::shape));
        motion(body.motion, place);
        collision(body.collision, place);
    }

    void constraint(const std::string& name, const Constraint& constraint) {
        const Place section{nullptr, key_names::constraints};
        const Place place{&section, nullptr, NO_INDEX, &name};
        transform(constraint.transform, place.below(key_names::transform));
        limits(constraint.linear_limits, place.below(key_names::linear_limits));
        limits(constraint.angular_limits, place.below(key_names::angular_limits));
        record(constraint.record, place);
    }

    // What a physics-02 constraint holds beyond physics-01's: its frames, or a
    // point2point's pivots, its breaking threshold and its kind's numbers.
    void record(const ConstraintRecord& record, const Place& place) {
        if (record.has_frames && constraint_type(record) == ConstraintType::point2point) {
            triple(record.frame_in_a.translation, place.below("pivot_in_a"));
            triple(record.frame_in_b.translation, place.below("pivot_in_b"));
        } else if (record.has_frames) {
            transform(record.frame_in_a, place.below("frame_in_a"));
            transform(record.frame_in_b, place.below("frame_in_b"));
        }
        // An unbreakable constraint's threshold is Bullet's infinity, which a
        // double-precision file holds as DBL_MAX: no more than that is asked.
        if (!(record.state.breaking_impulse_threshold > 0.0))
            number(record.state.breaking_impulse_threshold, place.below("breaking_impulse_threshold"));
        fields(record.state, place);
        std::visit([&](const auto& fields) { this->fields(fields, place); }, record.fields);
    }

    template <typename Fields>
    void fields(const Fields& fields, const Place& place) {
        for (const FieldKey<Fields>& key : field_keys(fields)) {
            if (!counts(fields, key)) continue;
            if (key.number) number(fields.*key.number, place.below(key.key));
            if (key.vector) triple(fields.*key.vector, place.below(key.key));
        }
    }

    void world(const WorldSettings& world) {
        const Place place{nullptr, key_names::world};
        triple(world.gravity, place.below(key_names::gravity));
        const Place solver = place.below(key_names::solver);
        for (const SolverNumberKey& key : SOLVER_NUMBER_KEYS) number(world.solver.*key.member, solver.below(key.key));
    }

  private:
    Precision precision_;
    std::size_t kept_paths_;
    NonFiniteNumbers& found_;
};

}  // namespace

bool find_non_finite(const Scene& scene, Precision precision, std::size_t kept_paths, NonFiniteNumbers& found) {
    const std::size_t before = found.count;
    Finder finder(precision, kept_paths, found);
    finder.world(scene.world);
    for (const auto& [name, body] : scene.bodies) finder.body(name, body);
    for (const auto& [name, constraint] : scene.constraints) finder.constraint(name, constraint);
    return found.count == before;
}

bool find_non_finite(const std::string& name, const Body& body, Precision precision, std::size_t kept_paths,
                     NonFiniteNumbers& found) {
    const std::size_t before = found.count;
    Finder(precision, kept_paths, found).body(name, body);
    return found.count == before;
}

bool find_non_finite(const std::string& name, const Constraint& constraint, Precision precision,
                     std::size_t kept_paths, NonFiniteNumbers& found) {
    const std::size_t before = found.count;
    Finder(precision, kept_paths, found).constraint(name, constraint);
    return found.count == before;
}

bool check_finite(const Scene& scene, std::string& error) {
    NonFiniteNumbers found;
    if (find_non_finite(scene, Precision::float32, 1, found)) return true;
    error = found.paths.front() + ": " + NOT_FINITE_NUMBER;
    return false;
}

}  // namespace morvex
