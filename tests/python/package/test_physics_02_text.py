"""physics-02 JSON text in the module, without the document: the text it writes of Bullet data is
what json_text writes of convert_to_json_with_report's document, and the text it reads gives the
bytes, errors and warnings of `load`'s document and the dict conversion, in the text's order."""
import copy
import json

import pytest
from hypothesis import HealthCheck, given, settings, strategies as st

import _morvex_bullet_api as module
from morvex_bullet import _core, json_text
import morvex_bullet
from morvex_bullet.document_files import bullet_from_text, conversion_warnings, document_from_text
import test_physics_02 as bodies_02
import test_physics_02_constraints as constraints_02

PHYSICS_02 = bodies_02.PHYSICS_02


def world_document():
    """A physics-02 document of every kind of shape and constraint, bodies out of name order,
    world settings, body state and margins and scaling that are not Bullet's defaults, scaled BVH
    and GImpact meshes, collision objects and a local inertia that is not the shape's."""
    document = constraints_02.document(constraints_02.joints())
    shapes = bodies_02.shapes_scene()
    document["bodies"] = dict(reversed(list(shapes["bodies"].items())), **document["bodies"])
    crate = document["bodies"]["crate"]
    crate.update(copy.deepcopy(bodies_02.MOTION))
    crate["shape"] = bodies_02.compound(
        bodies_02.child({"type": "box", "extents": [1.0, 1.0, 1.0]}, 0.5),
        bodies_02.child(bodies_02.compound(bodies_02.child({"type": "sphere", "radius": 0.5}, -1.0),
                                           bodies_02.child({"type": "cone", "radius": 0.25, "length": 1.0}, 1.0)),
                        2.0))
    crate["shape"]["margin"] = 0.25
    document["bodies"]["roller"].update(copy.deepcopy(bodies_02.COLLISION))
    document["bodies"]["cone"]["shape"]["margin"] = 0.10000000149011612
    document["bodies"]["pair"]["shape"].update(margin=0.0, scaling=[2.0, 1.0, 0.5])
    document["bodies"]["h\u00fcll \U0001F4E6"] = dict(
        document["bodies"]["a"], shape={"type": "hull", "points": [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0],
                                                                   [0.0, 0.0, 1.0]], "scaling": [1.5, 1.5, 0.5]})
    document["bodies"]["h\u00fcll \U0001F4E6"]["shape"]["margin"] = 0.0625
    for name, body in bodies_02.shapes_of_their_own()["bodies"].items():
        document["bodies"]["own " + name] = body
    document["bodies"]["a"]["local_inertia"] = [0.5, 0.10000000149011612, 0.0]
    document["bodies"]["wall"] = dict(document["bodies"]["ground"], collision_object=True, rolling_friction=0.125,
                                      collision_flags=["static", "custom_material_callback"],
                                      activation_state="island_sleeping", collision_filter_group=4,
                                      collision_filter_mask=5)
    document["bodies"]["post"] = dict(document["bodies"]["wall"], shape={"type": "box", "extents": [0.1, 3.0, 0.1]})
    document["world"] = {"gravity": [0.0, 0.0, -9.8100004196167],
                         "solver": {"time_step": 0.008333333767950535, "erp": 0.5, "iterations": 20,
                                    "solver_mode": 1, "split_impulse": 0}}
    document["coordinate_system"] = ["right", "forward", "up"]
    return document


def world_data():
    return morvex_bullet.to_bullet(world_document())


def test_the_world_documents_text_is_json_texts_of_its_document():
    data = world_data()
    document, report = _core.convert_to_json_with_report(data, schema="physics-02")
    assert list(document["bodies"])[:4] == ["pair", "cone", "roller", "ground"]
    assert document["bodies"]["roller"]["collision_flags"] == bodies_02.COLLISION["collision_flags"]
    for indent in (None, 0, 1, 2, 4):
        text, bodies, left_out = _core.convert_to_json_text(data, indent, schema="physics-02")
        assert text == json_text.dumps(document, indent).encode("ascii")
        assert text == json_text.standard_dumps(document, indent).encode("ascii")
        assert (bodies, left_out) == (len(document["bodies"]), report)


def test_the_packages_text_of_bullet_data_is_made_without_the_document_in_either_schema():
    data = world_data()
    assert morvex_bullet.to_json_text(data, indent=2) == json_text.dumps(morvex_bullet.to_json(data), 2)
    plain = morvex_bullet.to_bullet(bodies_02.scene())
    assert morvex_bullet.to_json_text(plain, schema="physics-01") == json_text.dumps(module.convert_to_json(plain))
    with pytest.raises(ValueError) as raised:
        _core.convert_to_json_text(data, schema="physics-03")
    assert str(raised.value) == "schema must be 'physics-01' or 'physics-02', not 'physics-03'"


def through_the_document(text):
    document = document_from_text(text)
    return module.convert_from_json(document), len(document["bodies"]), conversion_warnings(document)


def through_the_module(text):
    assert _core.convert_text_to_bullet(text) is not None, "the module's parser refused %r" % text[:200]
    return bullet_from_text(text)


def outcome(convert, argument):
    try:
        return convert(argument)
    except Exception as error:
        return type(error), str(error)


def test_the_module_reads_the_text_it_wrote_back_to_the_same_bytes_in_the_texts_order():
    data = world_data()
    for indent in (None, 2):
        text = _core.convert_to_json_text(data, indent, schema="physics-02")[0]
        assert through_the_module(text) == (data, len(world_document()["bodies"]), []) == through_the_document(text)
    written = json.dumps(world_document())
    assert through_the_module(written) == through_the_document(written)
    # Key order is meaning: the same bodies sorted by name build another world.
    resorted = json.dumps(world_document(), sort_keys=True)
    assert through_the_module(resorted) == through_the_document(resorted)
    assert through_the_module(resorted)[0] != data


def case(raised, *edits):
    """A case of the table below, named by the paths it edits."""
    return pytest.param(edited(*edits), raised, id="+".join(path for path, _ in edits))


def edited(*edits):
    """The world document's JSON text with each (path, value) set; a value of DELETE removes the key."""
    document = world_document()
    for path, value in edits:
        *parents, last = path.split("/")
        target = document
        for part in parents:
            target = target[int(part)] if isinstance(target, list) else target[part]
        if value is DELETE:
            del target[last]
        elif isinstance(target, list):
            target[int(last)] = value
        else:
            target[last] = value
    return json.dumps(document)


DELETE = object()
NESTED = {"type": "sphere", "radius": 0.5}
for _ in range(65):
    NESTED = bodies_02.compound(bodies_02.child(NESTED, 0.0))


# Each text and what both readings of it raise, or None where it converts.
@pytest.mark.parametrize("text, raised", [
    case("TypeError: /world: Object of type dict expected, but got list", ("world", [])),
    case("TypeError: /world/gravity: Expected list of exactly 3 floats", ("world/gravity", [0.0, 1.0])),
    case(None, ("world/solver/iterations", 2.0)),
    case("TypeError: /world/solver/iterations: Object of type int expected, but got float",
         ("world/solver/iterations", 2.5)),
    case("ValueError: /world/solver/iterations: Integer out of range -2147483648..2147483647",
         ("world/solver/iterations", 2 ** 31)),
    case("ValueError: /world/solver/iterations: Integer out of range -2147483648..2147483647",
         ("world/solver/iterations", 1e300)),
    case(None, ("world/solver/erp", 1)),
    case("TypeError: /world/solver/tau: Object of type float expected, but got str", ("world/solver/tau", "high")),
    case("ValueError: /bodies/roller/collision_flags/1: Unknown enum value 'sensor'",
         ("bodies/roller/collision_flags", ["static", "sensor"])),
    case("TypeError: /bodies/roller/collision_flags: Object of type list expected, but got str",
         ("bodies/roller/collision_flags", "static")),
    case("ValueError: /bodies/roller/activation_state: Unknown enum value 'asleep'",
         ("bodies/roller/activation_state", "asleep")),
    case("TypeError: /bodies/roller/anisotropic_friction_mode: Object of type str expected, but got int",
         ("bodies/roller/anisotropic_friction_mode", 1)),
    case(None, ("bodies/roller/collision_filter_mask", True)),
    case("TypeError: /bodies/roller/collision_filter_mask: Object of type int expected, but got float",
         ("bodies/roller/collision_filter_mask", 1.5)),
    case("TypeError: /bodies/crate/linear_velocity: Expected list of exactly 3 floats",
         ("bodies/crate/linear_velocity", [0, 1])),
    case(None, ("bodies/crate/linear_damping", 0)),
    case("TypeError: /bodies/crate/gravity: Object of type list expected, but got "
         "NoneType", ("bodies/crate/gravity", None)),
    case("ValueError: /bodies/pair/shape/spheres/1: Required element 'radius' not found",
         ("bodies/pair/shape/spheres/1/radius", DELETE)),
    case("TypeError: /bodies/pair/shape/spheres/0: Object of type dict expected, but got list",
         ("bodies/pair/shape/spheres/0", [])),
    case("ValueError: Rigid body pair has multi-sphere collision shape without spheres",
         ("bodies/pair/shape/spheres", [])),
    case("TypeError: /bodies/pair/shape/scaling: Expected list of exactly 3 floats",
         ("bodies/pair/shape/scaling", [1, 2])),
    case("TypeError: /bodies/cone/shape/margin: Object of type float expected, but got str",
         ("bodies/cone/shape/margin", "thick")),
    case("ValueError: /bodies/ground/shape: Required element 'normal' not found",
         ("bodies/ground/shape/normal", DELETE)),
    case("ValueError: Rigid body ground has plane collision shape, but is not static",
         ("bodies/ground/type", "dynamic"), ("bodies/ground/mass", 1.0)),
    case("TypeError: /bodies/crate/shape/children: Object of type list expected, but got dict",
         ("bodies/crate/shape/children", {})),
    case("ValueError: /bodies/crate/shape/children/1/shape/children/0: Required element 'transform' not found",
         ("bodies/crate/shape/children/1/shape/children/0/transform", DELETE)),
    case("ValueError: /bodies/crate/shape" + "/children/0/shape" * 64 +
         "/children: Compound shapes nested deeper than 64 are not supported", ("bodies/crate/shape", NESTED)),
    case("ValueError: /constraints/door/type: Unknown enum value 'weld'", ("constraints/door/type", "weld")),
    case("TypeError: /constraints/door/enabled: Object of type bool expected, but got int",
         ("constraints/door/enabled", 1)),
    case(None, ("constraints/door/lower_limit", -90)),
    case("ValueError: /constraints/door: Required element 'frame_in_b' not found",
         ("constraints/door/frame_in_b", DELETE)),
    case("ValueError: /constraints/door: Required element 'transform' not found",
         ("constraints/door/frame_in_a", DELETE)),
    case("ValueError: Constraint door: a hinge constraint is attached to the world by leaving out body_b_name, not "
     "body_a_name", ("constraints/door/body_a_name", DELETE)),
    case("ValueError: /constraints/ball: Required element 'pivot_in_a' not found",
         ("constraints/ball/pivot_in_a", DELETE)),
    case("TypeError: /constraints/springs/linear_spring_enabled: Expected list of exactly 3 floats",
         ("constraints/springs/linear_spring_enabled", [True, False])),
    case("TypeError: /constraints/springs/angular_spring_enabled/1: Object of type bool expected, but got int",
         ("constraints/springs/angular_spring_enabled/1", 0)),
    case(None, ("constraints/glue/rotate_order", 4.0)),
    case("TypeError: /constraints/glue/rotate_order: Object of type int expected, but got str",
         ("constraints/glue/rotate_order", "xyz")),
    case(None, ("constraints/weld/angular_limits/upper", [1, 2, 3])),
    case("TypeError: /constraints/gears/ratio: Object of type float expected, but got bool",
         ("constraints/gears/ratio", False)),
    case("ValueError: Constraint bolt: a fixed constraint needs both bodies, as Bullet's importer rebuilds none "
         "attached to the world", ("constraints/bolt/body_b_name", DELETE)),
    case("ValueError: /constraints/door/solver_iterations: Integer out of range -2147483648..2147483647",
         ("constraints/door/solver_iterations", -(2 ** 31) - 1)),
    case('ValueError: /bodies/own plate/shape: a mesh is either "gimpact" or "scaled_bvh", not both',
         ("bodies/own plate/shape/scaled_bvh", True)),
    case("TypeError: /bodies/own plate/shape/gimpact: Object of type bool expected, but got int",
         ("bodies/own plate/shape/gimpact", 1)),
    case("TypeError: /bodies/own plate/shape/mesh_scaling: Expected list of exactly 3 floats",
         ("bodies/own plate/shape/mesh_scaling", [1, 2])),
    case("ValueError: Rigid body own plate has mesh collision shape, but is not static",
         ("bodies/own plate/shape/gimpact", DELETE)),
    case(None, ("bodies/own ground/shape/scaled_bvh", False)),
    case(None, ("bodies/own crate/shape/extents", [1, 2, 3.3])),
    case(None, ("bodies/own drum/shape/radius", 0.3)),
    case("TypeError: /bodies/wall/collision_object: Object of type bool expected, but got str",
         ("bodies/wall/collision_object", "yes")),
    case(None, ("bodies/wall/collision_object", False)),
    case("ValueError: Collision object wall has local_inertia, which only rigid bodies have",
         ("bodies/wall/local_inertia", [1.0, 1.0, 1.0])),
    case("ValueError: Constraint door: body 'wall' is a collision object, which no constraint joins",
         ("constraints/door/body_b_name", "wall")),
    case("TypeError: /bodies/a/local_inertia: Expected list of exactly 3 floats", ("bodies/a/local_inertia", [1, 2])),
    case(None, ("bodies/a/local_inertia", [1, 2, 3])),
    case("TypeError: /constraints/door/debug_draw_size: Object of type float expected, but got str",
         ("constraints/door/debug_draw_size", "big")),
    case("ValueError: /constraints/door/user_constraint_id: Integer out of range -2147483648..2147483647",
         ("constraints/door/user_constraint_id", 2 ** 31)),
    case("TypeError: /constraints/door/needs_feedback: Object of type bool expected, but got int",
         ("constraints/door/needs_feedback", 1)),
    case(None, ("constraints/door/applied_impulse", 1)),
    case("ValueError: /constraints/gears: Required element 'axis_in_a' not found", ("constraints/gears/axis_in_a", DELETE)),
])
def test_a_physics_02_text_reads_as_its_document(text, raised):
    expected = outcome(through_the_document, text)
    assert outcome(through_the_module, text) == expected
    assert outcome(through_the_module, text.encode()) == expected
    if raised is None:
        assert isinstance(expected[0], bytes)
    else:
        assert "%s: %s" % (expected[0].__name__, expected[1]) == raised


def test_names_used_twice_in_the_text_keep_the_last_body_at_the_first_place():
    text = edited().replace('"a": {', '"a": [], "b": {"mass": 1}, "a": {', 1)
    assert text.count('"a": {') == 1
    assert through_the_module(text) == through_the_document(text)


@pytest.mark.parametrize("edits, warnings", [
    ([("bodies/crate/linear_factr", [1.0, 0.0, 1.0])],
     ["/bodies/crate/linear_factr: unknown key (did you mean 'linear_factor'?)"]),
    ([("bodies/a/shape/margn", 0.1), ("world/solver/iteratoins", 3)],
     ["/bodies/a/shape/margn: unknown key (did you mean 'margin'?)",
      "/world/solver/iteratoins: unknown key (did you mean 'iterations'?)"]),
    ([("constraints/door/ratio", 2.0)], ["/constraints/door/ratio: unknown key"]),
    # A transform beside the frames is not read, but doubted all the same.
    ([("constraints/door/transform", {"basis": [[2.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]})],
     ["/constraints/door/transform/basis: not orthonormal (off by 3): Bullet takes it as a rotation"]),
    ([("bodies/b/type", "kinematic")],
     ["/bodies/b/mass: a kinematic body with mass 1: Bullet's importer restores no flags and rebuilds it as a "
      "dynamic body"]),
])
def test_a_physics_02_text_warns_as_its_document(edits, warnings):
    text = edited(*edits)
    assert through_the_module(text)[2] == through_the_document(text)[2] == warnings


PHYSICS_02_KEY = "a physics-02 key in a document without the physics-02 $schema; it is ignored"


def physics_01_text(document):
    document = copy.deepcopy(document)
    document["$schema"] = bodies_02.PHYSICS_01
    return json.dumps(document)


def test_a_physics_02_key_of_a_physics_01_text_is_said_to_be_ignored():
    document = bodies_02.scene()
    document["world"] = {"gravity": [0.0, 0.0, -1.0]}
    document["bodies"]["crate"].update(linear_factor=[1.0, 0.0, 1.0], colour="red")
    document["bodies"]["crate"]["shape"]["margin"] = 0.5
    document["constraints"]["hinge"]["frame_in_a"] = {}
    text = physics_01_text(document)
    assert through_the_module(text)[2] == through_the_document(text)[2] == [
        "/world: " + PHYSICS_02_KEY,
        "/bodies/crate/linear_factor: " + PHYSICS_02_KEY,
        "/bodies/crate/colour: unknown key",
        "/bodies/crate/shape/margin: " + PHYSICS_02_KEY,
        "/constraints/hinge/frame_in_a: " + PHYSICS_02_KEY,
    ]
    # The keys are ignored: the bytes are those of the document without them.
    assert through_the_module(text)[0] == module.convert_from_json(bodies_02.scene())


def test_a_physics_02_text_named_twice_is_read_by_its_last_schema():
    text = edited().replace('{"$schema": ', '{"$schema": "%s", "$schema": ' % bodies_02.PHYSICS_01, 1)
    assert through_the_module(text) == through_the_document(text)
    last_01 = edited().replace('"$schema": "%s"' % PHYSICS_02,
                               '"$schema": "%s", "$schema": 2' % PHYSICS_02, 1)
    assert outcome(through_the_module, last_01) == outcome(through_the_document, last_01)
    assert outcome(through_the_module, last_01) == (
        ValueError, "/bodies/pair/shape/type: Unknown enum value 'multi_sphere'")


def places(value, path=()):
    """The paths of every value in a document, the document's own first."""
    yield path
    items = value.items() if isinstance(value, dict) else enumerate(value) if isinstance(value, list) else ()
    for key, item in items:
        yield from places(item, path + (key,))


PLACES = list(places(world_document()))[1:]
VALUES = [None, True, False, 0, 1, -1, 2.0, 2.5, -0.0, 1e300, 2 ** 31, -2 ** 31 - 1, "x", "static", "hinge", "cone",
          "compound", "disable_deactivation", [], [0], [1, 2, 3], [1.0, 2.0, 3.0], [True, False, True], ["static"], {},
          [[1.0, 0, 0], [0, 1.0, 0], [0, 0, 1.0]], {"translation": [0, 0, 0], "basis": [[1, 0, 0], [0, 1, 0], [0, 0, 1]]},
          {"center": [0, 0, 0], "radius": 1}, DELETE]


def changed_text(changes):
    """The world document's text with each (place, value) set where the place is still there."""
    document = world_document()
    for place, value in changes:
        target = document
        try:
            for key in place[:-1]:
                target = target[key]
            if value is DELETE:
                del target[place[-1]]
            else:
                target[place[-1]] = copy.deepcopy(value)
        except (KeyError, IndexError, TypeError):
            pass
    return json.dumps(document)


@settings(max_examples=300, derandomize=True, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(st.lists(st.tuples(st.sampled_from(PLACES), st.sampled_from(VALUES)), min_size=1, max_size=3))
def test_changed_physics_02_texts_read_as_their_documents(changes):
    text = changed_text(changes)
    assert outcome(_core.convert_text_to_bullet, text) is not None
    assert outcome(through_the_module, text) == outcome(through_the_document, text)
