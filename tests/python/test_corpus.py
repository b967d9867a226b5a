"""Every kept input in tests/corpus through convert_to_json. Each once crashed, hung, printed or tripped a
sanitizer, found by the fuzzer or the mutation sweep; each now gives its document or its ValueError, and the
process goes on."""
import os
import re

import pytest

import _morvex_bullet_api as module

CORPUS_DIR = os.path.join(os.path.dirname(__file__), "..", "corpus")
CORPUS = sorted(name for name in os.listdir(CORPUS_DIR) if name.endswith(".bullet"))

UNPARSABLE = "Can't parse input as bullet data"
UNNAMED_PLACEHOLDER = "unnamed-0x*"


class Document:
    """A document with these many bodies and constraints."""

    def __init__(self, bodies, constraints):
        self.bodies, self.constraints = bodies, constraints


# The outcome of every kept input: a Document, or the ValueError's message with UNNAMED_PLACEHOLDER for a
# made-up name.
OUTCOMES = {
    "decoder_box_record_shorter_than_its_type.bullet": UNPARSABLE,
    "dna_tag_inside_the_header.bullet": UNPARSABLE,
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
    "loader_null_text_argument.bullet": UNPARSABLE,
    "loader_offset_from_null_array.bullet": UNPARSABLE,
    "loader_pointer_resolution_past_a_block.bullet": UNPARSABLE,
    "loader_struct_type_index_past_types.bullet": UNPARSABLE,
    "loader_struct_type_index_segv.bullet": UNPARSABLE,
    "loader_type_text_unterminated.bullet": UNPARSABLE,
}


def test_every_kept_input_has_its_outcome():
    assert sorted(OUTCOMES) == CORPUS


@pytest.mark.parametrize("name", CORPUS)
def test_kept_input(name):
    with open(os.path.join(CORPUS_DIR, name), "rb") as source:
        data = source.read()
    expected = OUTCOMES[name]
    if isinstance(expected, Document):
        document = module.convert_to_json(data)
        assert type(document) is dict
        assert (len(document["bodies"]), len(document["constraints"])) == (expected.bodies, expected.constraints)
    else:
        with pytest.raises(ValueError) as raised:
            module.convert_to_json(data)
        pattern = re.escape(expected).replace(re.escape(UNNAMED_PLACEHOLDER), r"unnamed-0x[0-9a-f]+")
        assert re.fullmatch(pattern, str(raised.value)), str(raised.value)
