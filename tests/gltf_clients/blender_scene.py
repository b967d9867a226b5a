"""Run inside Blender: imports each glTF file named after "--" with Blender's glTF importer
into an empty scene and prints one line per file, the marker and then JSON: every object's
name, type and world position."""
import json
import sys

import bpy

MARKER = "morvex-blender-scene "


def scene_objects(path):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=path)
    return [{"name": item.name, "type": item.type, "position": list(item.matrix_world.translation)}
            for item in bpy.context.scene.objects]


for path in sys.argv[sys.argv.index("--") + 1:]:
    print(MARKER + json.dumps({"file": path, "objects": scene_objects(path)}), flush=True)
