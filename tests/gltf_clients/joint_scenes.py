"""physics-02 scenes of every constraint kind with values that are not Bullet's defaults:
limits, motors, springs, frames that do not meet, the world on each side Bullet's importer
rebuilds, disabled constraints and breaking thresholds, in each coordinate system of the engine
scenes. Numbers are those a document holds exactly: 32-bit floats, angles in degrees of 32-bit
radians."""
import struct

from engine_scenes import COORDINATE_SYSTEMS

PHYSICS_02 = "http://morvex.example/schemas/physics-02.json"
DEGREES_PER_RADIAN = 57.29577951308232
QUARTER_TURN = ((0.0, 1.0, 0.0), (-1.0, 0.0, 0.0), (0.0, 0.0, 1.0))
IDENTITY = ((1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0))


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def degrees(radians):
    return f32(radians) * DEGREES_PER_RADIAN


def placed(x, y, z, basis=IDENTITY):
    return {"translation": [f32(x), f32(y), f32(z)], "basis": [list(axis) for axis in basis]}


def box(x, y, z):
    return {"type": "dynamic", "mass": 1.0, "friction": 0.5, "restitution": 0.0, "transform": placed(x, y, z),
            "shape": {"type": "box", "extents": [0.5, 0.5, 0.5]}}


# One constraint per kind and side, by name; "a", "b" and "c" are boxes.
CONSTRAINTS = {
    "hinge": {"type": "hinge", "body_a_name": "a", "body_b_name": "b", "frame_in_a": placed(0.5, 0.1, 0.0, QUARTER_TURN),
              "frame_in_b": placed(-0.45, 0.0, 0.05), "disable_collisions": False,
              "lower_limit": degrees(-0.6), "upper_limit": degrees(0.9), "limit_softness": f32(0.8),
              "enable_angular_motor": True, "motor_target_velocity": 1.5, "max_motor_impulse": 2.0},
    "hinge to the world": {"type": "hinge", "body_a_name": "c", "frame_in_a": placed(0.0, 0.3, 0.0),
                           "frame_in_b": placed(-1.2, 3.3, 0.1), "lower_limit": degrees(-1.2),
                           "upper_limit": degrees(-0.2), "use_reference_frame_a": True},
    "free hinge": {"type": "hinge", "body_a_name": "b", "body_b_name": "c", "frame_in_a": placed(0.0, 0.5, 0.0),
                   "frame_in_b": placed(0.0, -0.5, 0.0), "angular_only": True, "enabled": False},
    "point to point": {"type": "point2point", "body_a_name": "a", "body_b_name": "c",
                       "pivot_in_a": [f32(-0.4), f32(0.2), f32(0.1)], "pivot_in_b": [f32(0.35), f32(-0.25), 0.0],
                       "breaking_impulse_threshold": 50.0},
    "rope": {"type": "point2point", "body_a_name": "b", "pivot_in_a": [0.0, 0.5, 0.0],
             "pivot_in_b": [f32(1.1), f32(2.8), 0.0], "solver_iterations": 30},
    "slider": {"type": "slider", "body_a_name": "b", "body_b_name": "c", "frame_in_a": placed(0.0, 0.2, 0.0),
               "frame_in_b": placed(0.1, -0.2, 0.0, QUARTER_TURN), "linear_lower_limit": -0.5,
               "linear_upper_limit": f32(0.6), "angular_lower_limit": degrees(-0.2),
               "angular_upper_limit": degrees(0.35), "use_linear_reference_frame_a": False},
    "rail": {"type": "slider", "body_b_name": "c", "frame_in_a": placed(-1.2, 3.0, 0.3),
             "frame_in_b": placed(0.0, 0.0, 0.2), "linear_lower_limit": -1.0, "linear_upper_limit": 1.0},
    "cone twist": {"type": "cone_twist", "body_a_name": "a", "body_b_name": "b", "frame_in_a": placed(0.0, 0.3, 0.0),
                   "frame_in_b": placed(0.1, -0.3, 0.0), "swing_span1": degrees(0.5), "swing_span2": degrees(0.5),
                   "twist_span": degrees(0.25)},
    "uneven cone": {"type": "cone_twist", "body_a_name": "c", "frame_in_a": placed(0.0, 0.3, 0.0),
                    "frame_in_b": placed(-1.2, 3.3, 0.1), "swing_span1": degrees(0.4), "swing_span2": degrees(0.2),
                    "twist_span": degrees(0.1), "damping": f32(0.05), "bias_factor": f32(0.2)},
    "6dof": {"body_a_name": "b", "body_b_name": "c", "frame_in_a": placed(-0.5, 0.1, 0.0),
             "frame_in_b": placed(0.6, 0.0, 0.1, QUARTER_TURN),
             "linear_limits": {"upper": [f32(0.1), 0.0, f32(0.3)], "lower": [f32(-0.1), 0.0, f32(-0.2)]},
             "angular_limits": {"upper": [0.0, degrees(0.3), 0.0], "lower": [0.0, degrees(-0.25), 0.0]},
             "use_offset_for_constraint_frame": False},
    "6dof to the world": {"body_b_name": "a", "frame_in_a": placed(0.0, 2.4, 0.0), "frame_in_b": placed(0.0, 0.4, 0.0),
                          "linear_limits": {"upper": [2.0, 2.0, 2.0], "lower": [-2.0, -2.0, -2.0]},
                          "angular_limits": {"upper": [0.0, 0.0, 0.0], "lower": [degrees(-1.0), 0.0, 0.0]},
                          "use_linear_reference_frame_a": False},
    "6dof spring": {"type": "6dof_spring", "body_a_name": "a", "body_b_name": "c", "frame_in_a": placed(0.0, 0.5, 0.0),
                    "frame_in_b": placed(0.0, -0.4, 0.1, QUARTER_TURN),
                    "linear_limits": {"upper": [f32(0.3), -1.0, 0.0], "lower": [f32(-0.3), 1.0, 0.0]},
                    "angular_limits": {"upper": [0.0, degrees(0.2), 0.0], "lower": [0.0, degrees(-0.2), 0.0]},
                    "linear_spring_enabled": [True, False, False], "angular_spring_enabled": [False, True, False],
                    "linear_equilibrium_point": [f32(0.05), 0.0, 0.0],
                    "angular_equilibrium_point": [0.0, degrees(0.15), 0.0],
                    "linear_spring_stiffness": [35.0, 0.0, 0.0], "angular_spring_stiffness": [0.0, 40.0, 0.0],
                    "linear_spring_damping": [0.5, 1.0, 1.0]},
    "6dof spring 2": {"type": "6dof_spring2", "body_a_name": "b", "body_b_name": "c",
                      "frame_in_a": placed(0.2, 0.4, 0.0), "frame_in_b": placed(-0.2, -0.1, 0.0),
                      "linear_limits": {"upper": [f32(0.2), -1.0, 0.0], "lower": [f32(-0.2), 1.0, 0.0]},
                      "angular_limits": {"upper": [degrees(0.6), 0.0, 0.0], "lower": [degrees(-0.4), 0.0, 0.0]},
                      "breaking_impulse_threshold": 4.5, "linear_stop_cfm": [0.0, f32(0.001), 0.0],
                      "linear_enable_motor": [True, False, False], "angular_enable_motor": [True, False, False],
                      "linear_target_velocity": [0.75, 0.0, 0.0], "angular_target_velocity": [-0.5, 0.0, 0.0],
                      "linear_max_motor_force": [12.0, 0.0, 0.0], "angular_max_motor_force": [3.0, 6.0, 6.0],
                      "linear_enable_spring": [False, True, False], "linear_spring_stiffness": [0.0, 80.0, 0.0],
                      "linear_spring_damping": [0.0, 2.5, 0.0], "linear_equilibrium_point": [0.0, f32(0.1), 0.0]},
    "fixed": {"type": "fixed", "body_a_name": "a", "body_b_name": "b", "frame_in_a": placed(0.3, 0.8, -0.6),
              "frame_in_b": placed(0.1, -0.9, 0.6, QUARTER_TURN), "enabled": False},
    "gear": {"type": "gear", "body_a_name": "a", "body_b_name": "c", "axis_in_a": [0.0, 0.0, 1.0],
             "axis_in_b": [0.0, 1.0, 0.0], "ratio": 2.5, "disable_collisions": False},
}


def scene(coordinate_system, constraints):
    """The three boxes and the constraints; the coordinate system as a document holds it, none for glTF's own."""
    document = {"$schema": PHYSICS_02, "bodies": {"a": box(0, 2, 0), "b": box(1.1, 2.3, 0.2), "c": box(-1.2, 3, 0.1)},
                "constraints": constraints}
    if coordinate_system != COORDINATE_SYSTEMS["y-up"]:
        document["coordinate_system"] = list(coordinate_system)
    return document


def all_scenes():
    """Name -> document: every kind together, in each coordinate system."""
    return {"joint kinds, %s" % name: scene(system, dict(CONSTRAINTS)) for name, system in COORDINATE_SYSTEMS.items()}
