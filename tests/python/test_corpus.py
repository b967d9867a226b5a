"""Every kept input in tests/corpus through convert_to_json (.bullet) or from_gltf (.glb, .gltf). Each once
crashed, hung, printed, read memory outside its data or tripped a sanitizer, found by a fuzzer or a mutation
sweep, or made Bullet's loader quadratic (the loader_*_of_* files, crafted by benchmarks/crafted_files.py),
or read otherwise from their chunks than through Bullet's loader (the paths_* files, found by
fuzzers/paths_sweep.py; test_reading_paths.py reads them both ways); each now raises its ValueError and the process goes on, or reads and comes back the same."""
import json
import os

import pytest

import _morvex_bullet_api as module
import morvex_bullet

CORPUS_DIR = os.path.join(os.path.dirname(__file__), "..", "corpus")
READERS = {".bullet": module.convert_to_json, ".glb": morvex_bullet.from_gltf, ".gltf": morvex_bullet.from_gltf}
CORPUS = sorted(name for name in os.listdir(CORPUS_DIR) if name.endswith(tuple(READERS)))

UNPARSABLE = "Can't parse input as bullet data"
# A glTF input whose document comes back through glTF the same, zeros' signs and all.
READS_BACK = None

# Crafted to make Bullet's loader quadratic in its tables of old pointers, in this build's own layout: refused
# where the loader is to read them; read from their chunks, whose index such pointers cannot crowd, they are
# the crate they were made of.
LOADER_TABLE_INPUTS = ("loader_pointers_of_one_bucket.bullet", "loader_record_pointers_of_one_bucket.bullet")

# The message of the ValueError each kept input raises (through Bullet's loader for LOADER_TABLE_INPUTS),
# or READS_BACK.
OUTCOMES = {
    "gltf_accessor_offset_wraps_around.glb": "Accessor #0 does not fit buffer view #0 of 96 bytes",
    "gltf_box_flat_on_two_axes.glb": "Node 'Arm' (#2): its collider's box of size 0, 0, 1 is flat on more than one axis",
    "gltf_flat_box_collapsed_to_a_line.glb":
        "Node 'sign shape' (#5): its collider's mesh #3 holds a box of extents 0, 3, 0, flat on more than one axis",
    "gltf_flat_box_collapsed_to_a_point.glb":
        "Node 'sign shape' (#5): its collider's mesh #3 holds a box of extents 0, 0, 0, flat on more than one axis",
    "gltf_hull_of_no_points.glb": "Node 'Rock' (#0): its collider's mesh #0 holds no points",
    "gltf_kinematic_mass_of_minus_zero.glb": READS_BACK,
    "gltf_rotated_shape_zero_signs.glb": READS_BACK,
    "gltf_view_offset_wraps_around.glb": "Buffer view #0 does not fit buffer #0 of 168 bytes",
    "decoder_box_record_shorter_than_its_type.bullet": UNPARSABLE,
    "decoder_constraint_body_b_not_a_body.bullet": "Constraint elbow (#0) does not have body B specified",
    "dna_tag_inside_the_header.bullet": UNPARSABLE,
    "paths_body_chunk_of_no_records.bullet": "Constraint  (#0) does not have body A specified",
    "paths_constraint_chunk_of_another_struct.bullet": "Constraint  (#0) is not 6dof, but we only support those",
    "paths_constraint_struct_with_one_head_pointer.bullet": "Constraint hinge (#0) is not 6dof, but we only support those",
    "paths_mesh_chunk_of_no_records.bullet": "No parts in mesh shape floor (#1)",
    "hang_array_chunk_count.bullet": UNPARSABLE,
    "hang_cut_inside_dna_names.bullet": UNPARSABLE,
    "hang_world_chunk_count.bullet": UNPARSABLE,
    "loader_chunk_dna_nr_past_structs.bullet": UNPARSABLE,
    "loader_chunk_dna_nr_segv.bullet": UNPARSABLE,
    "loader_chunk_header_past_the_data.bullet": UNPARSABLE,
    "loader_chunk_len_past_the_data.bullet": UNPARSABLE,
    "loader_dna_at_unaligned_offset.bullet": UNPARSABLE,
    "loader_dna_read_past_the_data.bullet": UNPARSABLE,
    "loader_dna_scan_segv.bullet": UNPARSABLE,
    "loader_dna_struct_count_past_the_data.bullet": UNPARSABLE,
    "loader_field_name_index_past_names.bullet": UNPARSABLE,
    "loader_field_name_index_segv.bullet": UNPARSABLE,
    "loader_file_field_name_index_segv.bullet": UNPARSABLE,
    "loader_long_type_name.bullet": UNPARSABLE,
    "loader_members_of_no_length.bullet": UNPARSABLE,
    "loader_null_text_argument.bullet": UNPARSABLE,
    "loader_offset_from_null_array.bullet": UNPARSABLE,
    "loader_pointer_resolution_past_a_block.bullet": UNPARSABLE,
    "loader_pointers_of_one_bucket.bullet": UNPARSABLE,
    "loader_record_pointers_of_one_bucket.bullet": UNPARSABLE,
    "loader_struct_type_index_past_types.bullet": UNPARSABLE,
    "loader_struct_type_index_segv.bullet": UNPARSABLE,
    "loader_type_names_of_one_bucket.bullet": UNPARSABLE,
    "loader_type_text_unterminated.bullet": UNPARSABLE,
    "loader_ushort_field_read_into_short.bullet": UNPARSABLE,
    "output_array_parse_error.bullet": UNPARSABLE,
    "output_pointer_size_24.bullet": UNPARSABLE,
    "output_pointer_size_zero.bullet": UNPARSABLE,
    "segv_cut_inside_dna_lengths.bullet": UNPARSABLE,
    "segv_cut_inside_dna_names.bullet": UNPARSABLE,
    "segv_cut_inside_dna_struct_count.bullet": UNPARSABLE,
    "segv_cut_inside_dna_structs.bullet": UNPARSABLE,
    "segv_cut_inside_dna_types.bullet": UNPARSABLE,
    "segv_shape_chunk_count.bullet": UNPARSABLE,
    "segv_shape_chunk_dna_nr.bullet": UNPARSABLE,
    "segv_shape_chunk_len.bullet": UNPARSABLE,
}


def test_every_kept_input_has_its_outcome():
    assert sorted(OUTCOMES) == CORPUS


@pytest.mark.parametrize("name", CORPUS)
def test_kept_input(name, monkeypatch):
    with open(os.path.join(CORPUS_DIR, name), "rb") as source:
        data = source.read()
    if name in LOADER_TABLE_INPUTS:
        monkeypatch.setenv("MORVEX_BULLET_READING", "loader")
    if OUTCOMES[name] is READS_BACK:
        document = morvex_bullet.from_gltf(data)
        assert json.dumps(morvex_bullet.from_gltf(morvex_bullet.to_gltf(document))) == json.dumps(document)
        return
    with pytest.raises(ValueError) as raised:
        READERS[os.path.splitext(name)[1]](data)
    assert str(raised.value) == OUTCOMES[name]


@pytest.mark.parametrize("name", LOADER_TABLE_INPUTS)
def test_inputs_crafted_against_the_loaders_tables_read_from_their_chunks(name):
    with open(os.path.join(CORPUS_DIR, name), "rb") as source:
        document = module.convert_to_json(source.read())
    assert list(document["bodies"]) == ["crate"]
    assert document["bodies"]["crate"]["shape"] == {"type": "box", "extents": [1.0, 2.0, 3.0]}
