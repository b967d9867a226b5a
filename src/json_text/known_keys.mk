# The core's table of known keys, for the builds that compile the core without
# meson (the Makefile's fuzz targets, make tsan). Set KNOWN_KEYS_DIR before
# including: the table is KNOWN_KEYS_HEADER, to be found with -I$(KNOWN_KEYS_DIR).
KNOWN_KEYS_HEADER := $(KNOWN_KEYS_DIR)/json_text/known_keys.h

$(KNOWN_KEYS_HEADER): src/json_text/known_keys_table.py src/morvex_bullet/known_keys.py \
		src/morvex_bullet/schema_parts.py $(wildcard schemas/physics-*.json) schemas
	@mkdir -p $(@D)
	/usr/bin/python3 src/json_text/known_keys_table.py schemas src/morvex_bullet $@ $@.d
