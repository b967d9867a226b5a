# The table of known keys that meson makes (src/json_text/meson.build), for the
# sanitizer builds outside meson: $(KNOWN_KEYS_DIR)/json_text/known_keys.h,
# remade when a schema changes or one is added. Their compiler needs
# -I$(KNOWN_KEYS_DIR) and their objects $(KNOWN_KEYS_HEADER) made first.
PYTHON ?= /usr/bin/python3
KNOWN_KEYS_HEADER := $(KNOWN_KEYS_DIR)/json_text/known_keys.h

$(KNOWN_KEYS_HEADER): src/json_text/known_keys_table.py
	@mkdir -p $(@D)
	$(PYTHON) $< schemas src/morvex_bullet $@ $@.d

-include $(KNOWN_KEYS_HEADER).d
