"""Draws docs/preview.png, the picture in the README, from examples/lift.json.

    PYTHONPATH=build:build/src /usr/bin/python3 docs/make_preview.py
"""
import os

import morvex_bullet
from morvex_bullet.preview import render_preview

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

if __name__ == "__main__":
    render_preview(morvex_bullet.load(os.path.join(SOURCE_DIR, "examples", "lift.json")),
                   os.path.join(SOURCE_DIR, "docs", "preview.png"))
