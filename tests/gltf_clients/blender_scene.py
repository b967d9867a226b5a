"""Run inside Blender: imports each glTF file named after "--" with Blender's glTF importer
into an empty scene and prints one line per file, the marker and then JSON: every object's
name, type, world position and the triangles of the meshes of it and its descendants."""
import json
import sys

import bpy

MARKER = "morvex-blender-scene "


def triangles(item):
    parts = [item] + list(item.children_recursive)
    return sum(len(part.data.loop_triangles) for part in parts if part.type == "MESH")


def scene_objects(path):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=path)
    for item in bpy.context.scene.objects:
        if item.type == "MESH":
            item.data.calc_loop_triangles()
    return [{"name": item.name, "type": item.type, "position": list(item.matrix_world.translation),
             "triangles": triangles(item)} for item in bpy.context.scene.objects]


for path in sys.argv[sys.argv.index("--") + 1:]:
    print(MARKER + json.dumps({"file": path, "objects": scene_objects(path)}), flush=True)
