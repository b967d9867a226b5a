"""Draws docs/gltf_stack.png: examples/stack.json exported to GLB by the package, imported by
Blender's glTF importer and rendered by Blender's Cycles on the CPU, as any glTF viewer shows
the file (bodies coloured by their type).

    PYTHONPATH=build:build/src /usr/bin/python3 docs/make_gltf_picture.py

Run so, it exports the GLB and runs Blender (Debian's blender) on this same file, which then
renders it."""
import math
import os
import subprocess
import sys
import tempfile

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLE = os.path.join(SOURCE_DIR, "examples", "stack.json")
PICTURE = os.path.join(SOURCE_DIR, "docs", "gltf_stack.png")
# Blender's glTF importer of Debian's 3.4 still uses numpy's alias np.bool, which numpy 1.24 removed.
BLENDER_EXPRESSION = "import numpy, runpy; numpy.bool = bool; runpy.run_path(%r, run_name='blender')"
# Where the camera looks from, in Blender's Z-up frame: front right, from above.
VIEW_DIRECTION = (0.8, -1.0, 0.55)
FIELD_OF_VIEW = math.radians(40.0)


def export_and_render():
    import morvex_bullet

    with tempfile.TemporaryDirectory() as directory:
        scene = os.path.join(directory, "stack.glb")
        document = morvex_bullet.load(EXAMPLE)
        morvex_bullet.save(document, scene)
        moving = [name for name, body in document["bodies"].items() if body["type"] != "static"]
        subprocess.run(["blender", "-b", "--factory-startup", "--python-expr",
                        BLENDER_EXPRESSION % os.path.abspath(__file__), "--", scene, PICTURE] + moving,
                       check=True, stdout=subprocess.DEVNULL)


def bounding_sphere(objects):
    """The centre and radius of the sphere around every corner of the objects' bounding boxes."""
    from mathutils import Vector

    corners = [item.matrix_world @ Vector(corner) for item in objects for corner in item.bound_box]
    low = Vector([min(corner[i] for corner in corners) for i in range(3)])
    high = Vector([max(corner[i] for corner in corners) for i in range(3)])
    return (low + high) / 2, (high - low).length / 2


def render(scene_path, picture_path, *framed_names):
    """Renders the scene with the camera framing the objects of the names given (the moving
    bodies: the floor under them would fill the picture) and their children."""
    import bpy
    from mathutils import Vector

    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=scene_path)
    scene = bpy.context.scene
    framed = [item for name in framed_names
              for item in [scene.objects[name]] + list(scene.objects[name].children_recursive)]
    centre, radius = bounding_sphere([item for item in framed if item.type == "MESH"])

    camera = bpy.data.objects.new("camera", bpy.data.cameras.new("camera"))
    camera.data.angle = FIELD_OF_VIEW
    direction = Vector(VIEW_DIRECTION).normalized()
    camera.location = centre + direction * (1.15 * radius / math.sin(FIELD_OF_VIEW / 2))
    camera.rotation_euler = (-direction).to_track_quat("-Z", "Y").to_euler()
    scene.collection.objects.link(camera)
    scene.camera = camera

    sun = bpy.data.objects.new("sun", bpy.data.lights.new("sun", "SUN"))
    sun.data.energy = 3.0
    sun.rotation_euler = (math.radians(40.0), math.radians(15.0), math.radians(30.0))
    scene.collection.objects.link(sun)
    scene.world = bpy.data.worlds.new("sky")
    scene.world.color = (0.8, 0.85, 0.9)

    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = 64
    scene.cycles.use_denoising = False  # Debian builds Blender without OpenImageDenoise
    scene.render.resolution_x, scene.render.resolution_y = 800, 500
    scene.render.image_settings.color_mode = "RGB"
    scene.render.image_settings.compression = 100
    scene.render.filepath = picture_path
    bpy.ops.render.render(write_still=True)


if __name__ == "blender":
    render(*sys.argv[sys.argv.index("--") + 1:])
elif __name__ == "__main__":
    export_and_render()
