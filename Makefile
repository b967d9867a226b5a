# Front end of the build. `make test` and `make demo` install the Debian
# packages they need (as root), configure and build with meson, then run.

PYTHON := /usr/bin/python3
BUILD := build
MESON := $(PYTHON) -m mesonbuild.mesonmain

DEBIAN_PACKAGES := g++ pkg-config meson ninja-build python3-dev python3-mesonpy python3-pytest python3-hypothesis \
	libgtest-dev libbullet-dev libbullet-extras-dev libsimdjson-dev \
	python3-jsonschema python3-ujson python3-tqdm python3-matplotlib python3-numpy python3-distributed python3-mypy \
	python3-venv python3-pip

# Only the sanitizer builds need these: `make fuzz` and `make tsan`.
CLANG_PACKAGES := clang-14 libclang-rt-14-dev dpkg-dev

.PHONY: all deps clang-deps gltf-client-deps build test package-test gltf-clients demo bench address-caps tsan fuzz \
	fuzz-seeds fuzz-replay fuzz-sweep gltf-sweep clean

all: build

# Installs the missing ones of the packages given.
install_missing = @missing=""; \
	for package in $(1); do \
		dpkg-query -W -f='$${Status}' $$package 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$package"; \
	done; \
	if [ -n "$$missing" ]; then \
		echo "Installing Debian packages:$$missing"; \
		apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

deps:
	$(call install_missing,$(DEBIAN_PACKAGES))

clang-deps:
	$(call install_missing,$(CLANG_PACKAGES))

$(BUILD)/build.ninja: | deps
	$(MESON) setup $(BUILD)

build: deps $(BUILD)/build.ninja
	$(MESON) compile -C $(BUILD)

test: build
	$(BUILD)/tests/cpp/cpp_tests
	MORVEX_BUILD_DIR=$(abspath $(BUILD)) $(PYTHON) -m pytest tests/python

# Builds the wheel, installs it into fresh venvs and runs the command line,
# mypy and stubtest there (tests/install/package_test.sh).
package-test: deps
	tests/install/package_test.sh $(PYTHON) $(BUILD)/package-test

# The glTF clients that read the exports: the Khronos glTF Validator, three.js
# and Babylon.js with the Havok engine under node, at the versions tests/gltf_clients/package-lock.json pins, installed
# into the build directory, and Debian's Blender. Debian's nodejs and npm only
# where no node is installed: another build of node may bring its own npm.
GLTF_CLIENTS := $(BUILD)/gltf-clients

gltf-client-deps: deps
	$(call install_missing,blender)
	@command -v npm >/dev/null || { apt-get update && \
		DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends nodejs npm; }

$(GLTF_CLIENTS)/node_modules/.package-lock.json: tests/gltf_clients/package.json tests/gltf_clients/package-lock.json \
		| gltf-client-deps
	mkdir -p $(GLTF_CLIENTS)
	cp tests/gltf_clients/package.json tests/gltf_clients/package-lock.json $(GLTF_CLIENTS)
	cd $(GLTF_CLIENTS) && npm ci --no-audit --no-fund

# Babylon.js with Havok reads the physics through the rigid-body loader
# plugin of the extension's editor, which is on no registry: its two
# revisions are bundled from the shared folder beside the project, one driver each.
HAVOK_PLUGINS := ../shared/gltf-clients
HAVOK_REVISIONS := 03c7598 a920d07

gltf-clients: build gltf-client-deps $(GLTF_CLIENTS)/node_modules/.package-lock.json
	cp tests/gltf_clients/*.mjs $(GLTF_CLIENTS)
	@for revision in $(HAVOK_REVISIONS); do \
		plugin=$(abspath $(HAVOK_PLUGINS))/babylon-rigid-body-loader-$$revision; \
		[ -f $$plugin/src/index.ts ] || { echo "gltf-clients: no Babylon.js rigid-body loader plugin at $$plugin" \
			"(the Havok client needs it)" >&2; exit 1; }; \
		NODE_PATH=$(abspath $(GLTF_CLIENTS))/node_modules $(GLTF_CLIENTS)/node_modules/.bin/esbuild \
			$(GLTF_CLIENTS)/havok_scene.mjs --bundle --platform=node --format=esm --log-level=warning \
			--tsconfig-raw='{}' --alias:rigid-body-loader=$$plugin/src/index.ts \
			--outfile=$(GLTF_CLIENTS)/havok-$$revision.mjs || exit 1; \
	done
	$(PYTHON) tests/gltf_clients/check_clients.py $(abspath $(BUILD)) $(abspath $(GLTF_CLIENTS))

demo: build
	PYTHONPATH=$(abspath $(BUILD)) $(PYTHON) examples/demo.py examples $(BUILD)/demo

bench: build
	$(MESON) compile -C $(BUILD) bullet_floors warnings_cost read_phases text_writing_speed
	$(PYTHON) benchmarks/bench.py $(abspath $(BUILD))
	$(PYTHON) benchmarks/read_phases.py $(abspath $(BUILD))
	$(PYTHON) benchmarks/text_files_speed.py $(abspath $(BUILD))
	PYTHONPATH=$(abspath $(BUILD)):$(abspath $(BUILD))/src $(PYTHON) benchmarks/json_text_speed.py
	PYTHONPATH=$(abspath $(BUILD)):$(abspath $(BUILD))/src $(PYTHON) benchmarks/preview_speed.py
	PYTHONPATH=$(abspath $(BUILD)):$(abspath $(BUILD))/src $(PYTHON) benchmarks/validate_speed.py
	PYTHONPATH=$(abspath $(BUILD)):$(abspath $(BUILD))/src:$(abspath benchmarks) $(PYTHON) benchmarks/gltf_speed.py
	PYTHONPATH=$(abspath $(BUILD)):$(abspath $(BUILD))/src:$(abspath benchmarks):$(abspath tests/python) $(PYTHON) benchmarks/gltf_shared_meshes.py
	$(PYTHON) benchmarks/crafted_files.py $(abspath $(BUILD))
	$(PYTHON) benchmarks/warnings_cost.py $(abspath $(BUILD))
	$(PYTHON) benchmarks/physics_02_text_speed.py $(abspath $(BUILD))
	$(PYTHON) benchmarks/text_writing_speed.py $(abspath $(BUILD))

# Every conversion of a 100,000-body scene, and the command line's, under
# address-space caps 5 MB apart: a result or a MemoryError at each
# (tests/python/address_caps.py; `make test` sweeps 20,000 bodies). Then the
# resident memory of a process after 1,000 conversions that ran out of memory.
address-caps: build
	$(PYTHON) tests/python/address_caps.py $(abspath $(BUILD))
	$(PYTHON) tests/python/repeated_failures.py $(abspath $(BUILD)) 5000 1000

# The Python-free core from 8 threads at once under ThreadSanitizer, Bullet's
# sources compiled in (fetched into build-tsan/ on first use).
tsan: clang-deps
	$(MAKE) -f tests/tsan/tsan.mk build-tsan/bullet-source
	$(MAKE) -f tests/tsan/tsan.mk -j4 tsan-run

# Fuzzing with libFuzzer, one target at a time: FUZZ_TARGET=read_bullet (the
# default) fuzzes the .bullet reading core, FUZZ_TARGET=read_json_text the JSON
# text reader and writer, FUZZ_TARGET=read_gltf the glTF reader and writer,
# e.g. `make fuzz FUZZ_TARGET=read_json_text`.
#
# For read_bullet, Bullet's loader is compiled from Debian's source package
# under the same sanitizers as our code (the installed library is not
# instrumented); the package is fetched with a private apt configuration into
# the build directory. The rest of Bullet links from the installed libraries.
# For read_json_text and read_gltf, simdjson links from the installed library,
# for read_gltf Bullet's hull computer too.
FUZZ_TARGET := read_bullet
FUZZ_BUILD := $(BUILD)/fuzzing
FUZZ_SECONDS := 600
FUZZ_JOBS := $(shell nproc)
FUZZ_MAX_LEN := 32768
FUZZ_CXX := clang++-14
FUZZ_APT_DIR := $(FUZZ_BUILD)/apt
FUZZ_APT := -o Dir::Etc::SourceList=$(abspath $(FUZZ_APT_DIR))/sources.list -o Dir::Etc::SourceParts=/dev/null \
	-o Dir::State::Lists=$(abspath $(FUZZ_APT_DIR))/lists -o Dir::Cache=$(abspath $(FUZZ_APT_DIR))/cache \
	-o APT::Sandbox::User=root
FUZZ_BULLET_SOURCE := $(FUZZ_BUILD)/bullet-source
FUZZ_LOADER_DIR := $(FUZZ_BULLET_SOURCE)/Extras/Serialize/BulletFileLoader
FUZZ_LOADER_SOURCES := bChunk bDNA bFile btBulletFile
ifeq ($(FUZZ_TARGET),read_json_text)
FUZZ_CORE_SOURCES := $(wildcard src/scene/*.cpp src/json_text/*.cpp)
FUZZ_EXTRA_OBJECTS :=
FUZZ_SOURCE_READY :=
FUZZ_LIBRARIES = $(shell pkg-config --libs simdjson)
FUZZ_DICT := fuzzers/json_text.dict
FUZZ_KEPT := $(wildcard tests/corpus/*.json)
else ifeq ($(FUZZ_TARGET),read_gltf)
FUZZ_CORE_SOURCES := $(wildcard src/allocation/*.cpp src/scene/*.cpp src/json_text/*.cpp src/bullet_writing/*.cpp \
	src/gltf/*.cpp)
FUZZ_EXTRA_OBJECTS :=
FUZZ_SOURCE_READY :=
FUZZ_LIBRARIES = $(shell pkg-config --libs bullet simdjson)
FUZZ_DICT := fuzzers/gltf.dict
FUZZ_KEPT := $(wildcard tests/corpus/*.gltf tests/corpus/*.glb)
else
FUZZ_CORE_SOURCES := $(wildcard src/allocation/*.cpp src/scene/*.cpp src/bullet_check/*.cpp src/bullet_reading/*.cpp \
	src/bullet_writing/*.cpp)
FUZZ_EXTRA_OBJECTS := $(FUZZ_LOADER_SOURCES:%=$(FUZZ_BUILD)/obj/loader/%.o)
FUZZ_SOURCE_READY := $(FUZZ_BULLET_SOURCE)/.unpacked
FUZZ_LIBRARIES = $(shell pkg-config --libs bullet)
FUZZ_DICT := fuzzers/bullet.dict
FUZZ_KEPT := $(wildcard tests/corpus/*.bullet)
endif
FUZZ_OBJECTS := $(FUZZ_CORE_SOURCES:%.cpp=$(FUZZ_BUILD)/obj/%.o) $(FUZZ_BUILD)/obj/fuzzers/$(FUZZ_TARGET)_fuzzer.o \
	$(FUZZ_EXTRA_OBJECTS)
FUZZ_SANITIZE := -fsanitize=address,undefined -fno-sanitize-recover=all
KNOWN_KEYS_DIR := $(FUZZ_BUILD)/generated
include src/json_text/known_keys.mk
# NDEBUG as in the release builds of Bullet and of the module: the loader's
# asserts are not there to stop a bad file. Expanded when used, once the
# packages pkg-config asks about are installed.
FUZZ_CXXFLAGS = -std=c++17 -g -O1 -fno-omit-frame-pointer -DNDEBUG $(FUZZ_SANITIZE) -fsanitize=fuzzer-no-link \
	-Isrc -I$(KNOWN_KEYS_DIR) -I$(FUZZ_BULLET_SOURCE)/Extras/Serialize $(shell pkg-config --cflags bullet simdjson) -MMD -MP
FUZZ_BINARY := $(FUZZ_BUILD)/$(FUZZ_TARGET)_fuzzer
FUZZ_RUN := $(FUZZ_BUILD)/$(FUZZ_TARGET)
FUZZ_FINDINGS := $(FUZZ_RUN)/findings

$(FUZZ_BULLET_SOURCE)/.unpacked: | deps clang-deps
	rm -rf $(FUZZ_APT_DIR) $(FUZZ_BULLET_SOURCE) $(FUZZ_BUILD)/package
	mkdir -p $(FUZZ_APT_DIR)/lists/partial $(FUZZ_APT_DIR)/cache/archives/partial $(FUZZ_BUILD)/package
	echo 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main' \
		> $(FUZZ_APT_DIR)/sources.list
	apt-get -q $(FUZZ_APT) update
	cd $(FUZZ_BUILD)/package && apt-get -q $(FUZZ_APT) source bullet
	mv $(FUZZ_BUILD)/package/bullet-*/ $(FUZZ_BULLET_SOURCE)
	touch $@

$(FUZZ_BUILD)/obj/%.o: %.cpp | deps clang-deps $(FUZZ_SOURCE_READY) $(KNOWN_KEYS_HEADER)
	@mkdir -p $(@D)
	$(FUZZ_CXX) $(FUZZ_CXXFLAGS) -c $< -o $@

# The loader reads numbers and pointers in place wherever the data puts them,
# also in valid files with 4-byte pointers: alignment is not checked there.
$(FUZZ_BUILD)/obj/loader/%.o: $(FUZZ_BULLET_SOURCE)/.unpacked
	@mkdir -p $(@D)
	$(FUZZ_CXX) $(FUZZ_CXXFLAGS) -fno-sanitize=alignment -c $(FUZZ_LOADER_DIR)/$*.cpp -o $@

$(FUZZ_OBJECTS): Makefile

$(FUZZ_BINARY): $(FUZZ_OBJECTS)
	$(FUZZ_CXX) $(FUZZ_SANITIZE) -fsanitize=fuzzer $^ -o $@ $(FUZZ_LIBRARIES)

-include $(wildcard $(FUZZ_OBJECTS:.o=.d))

# The files Bullet 2.76 to 3.25 wrote, copied into folder $(1) as
# VERSION-LAYOUT-SCENE.bullet: their names repeat across versions and layouts.
BULLET_VERSIONS := tests/fixtures/bullet-versions/corpus
copy_bullet_versions = mkdir -p $(1) && for file in $(BULLET_VERSIONS)/*/*/*.bullet; do \
		name=$${file\#$(BULLET_VERSIONS)/}; cp $$file $(1)/$$(echo $$name | tr / -); done

# Seeds: the fixtures, the files of every Bullet version and the example
# outputs (for JSON text, the examples and the texts of both; for glTF, the
# exports of the examples, the fixtures and every version's files, and the
# import tests' hand-written files) and the kept inputs. New inputs go to the working corpus, anything that crashes, hangs or
# trips a sanitizer to the findings.
fuzz-seeds: demo
	rm -rf $(FUZZ_RUN)/seeds
	mkdir -p $(FUZZ_RUN)/seeds
ifeq ($(FUZZ_TARGET),read_json_text)
	$(PYTHON) fuzzers/json_text_seeds.py $(abspath $(BUILD)) $(FUZZ_RUN)/seeds $(BUILD)/tests/fixtures/*.bullet \
		$(BUILD)/demo/*.bullet
	cp examples/*.json $(FUZZ_KEPT) $(FUZZ_RUN)/seeds
else ifeq ($(FUZZ_TARGET),read_gltf)
	$(call copy_bullet_versions,$(FUZZ_RUN)/versions)
	$(PYTHON) fuzzers/gltf_seeds.py $(abspath $(BUILD)) $(FUZZ_RUN)/seeds examples/*.json \
		$(BUILD)/tests/fixtures/*.bullet $(FUZZ_RUN)/versions/*.bullet
	$(if $(FUZZ_KEPT),cp $(FUZZ_KEPT) $(FUZZ_RUN)/seeds)
else
	cp $(BUILD)/tests/fixtures/*.bullet $(BUILD)/demo/*.bullet $(FUZZ_KEPT) $(FUZZ_RUN)/seeds
	$(call copy_bullet_versions,$(FUZZ_RUN)/seeds)
endif

fuzz: fuzz-seeds $(FUZZ_BINARY)
	mkdir -p $(FUZZ_RUN)/corpus $(FUZZ_FINDINGS)
	UBSAN_OPTIONS=print_stacktrace=1 bash -o pipefail -c '$(FUZZ_BINARY) -fork=$(FUZZ_JOBS) -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
		-max_total_time=$(FUZZ_SECONDS) -timeout=5 -rss_limit_mb=2048 -max_len=$(FUZZ_MAX_LEN) \
		-dict=$(FUZZ_DICT) -artifact_prefix=$(FUZZ_FINDINGS)/ \
		$(FUZZ_RUN)/corpus $(FUZZ_RUN)/seeds 2>&1 | tee $(FUZZ_RUN)/fuzz.log' || status=$$?; \
	findings=$$(ls $(FUZZ_FINDINGS) | wc -l); echo "$$findings findings in $(FUZZ_FINDINGS)"; \
	[ -z "$$status" ] && [ $$findings -eq 0 ]

# Every kept input once through the instrumented binary.
fuzz-replay: $(FUZZ_BINARY)
	UBSAN_OPTIONS=print_stacktrace=1 $(FUZZ_BINARY) $(FUZZ_KEPT)

# Cuts and small changes of every fixture, file of every Bullet version and
# example output through the module, each outcome counted; fails on any
# crash, hang or output. Then 100,000 changes of the files in this build's
# own layout, each read through Bullet's loader and from its chunks: fails
# on any difference.
NATIVE_FIXTURES = $(filter-out %_4_byte_pointers.bullet %_big_endian.bullet,$(wildcard $(BUILD)/tests/fixtures/*.bullet))

fuzz-sweep: demo
	rm -rf $(BUILD)/bullet-versions
	$(call copy_bullet_versions,$(BUILD)/bullet-versions)
	$(PYTHON) fuzzers/sweep.py --save $(BUILD)/sweep-findings $(BUILD) $(BUILD)/tests/fixtures/*.bullet \
		$(BUILD)/bullet-versions/*.bullet $(BUILD)/demo/*.bullet
	$(PYTHON) fuzzers/paths_sweep.py --save $(BUILD)/paths-sweep-findings $(BUILD) $(NATIVE_FIXTURES) \
		$(BUILD)/demo/*.bullet

# Cuts, byte changes and changes of the JSON's structure of every export of
# the examples, fixtures and Bullet versions' files and of the hand-written
# glTF files through from_gltf, on SWEEP_JOBS cores, each outcome counted;
# fails on any crash, hang, output or exception other than ValueError and
# MemoryError.
SWEEP_JOBS := 4
GLTF_SWEEP := $(BUILD)/gltf-sweep

gltf-sweep: demo
	rm -rf $(GLTF_SWEEP)
	$(call copy_bullet_versions,$(GLTF_SWEEP)/versions)
	mkdir -p $(GLTF_SWEEP)/inputs
	$(PYTHON) fuzzers/gltf_seeds.py $(abspath $(BUILD)) $(GLTF_SWEEP)/inputs examples/*.json \
		$(BUILD)/tests/fixtures/*.bullet $(GLTF_SWEEP)/versions/*.bullet
	$(PYTHON) fuzzers/gltf_sweep.py --jobs $(SWEEP_JOBS) --save $(GLTF_SWEEP)/findings $(BUILD) \
		$(GLTF_SWEEP)/inputs/*

clean:
	rm -rf $(BUILD)
