# Front end of the build. `make test` and `make demo` install the Debian
# packages they need (as root), configure and build with meson, then run.

PYTHON := /usr/bin/python3
BUILD := build
MESON := $(PYTHON) -m mesonbuild.mesonmain

DEBIAN_PACKAGES := g++ pkg-config meson ninja-build python3-dev python3-mesonpy python3-pytest python3-hypothesis \
	libgtest-dev libbullet-dev libbullet-extras-dev \
	python3-jsonschema python3-ujson python3-tqdm python3-matplotlib python3-numpy python3-distributed python3-mypy \
	python3-venv python3-pip

# Only `make tsan` needs these.
TSAN_PACKAGES := clang-14 libclang-rt-14-dev dpkg-dev

.PHONY: all deps build test package-test demo bench tsan clean

all: build

deps:
	@missing=""; \
	for package in $(DEBIAN_PACKAGES); do \
		dpkg-query -W -f='$${Status}' $$package 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$package"; \
	done; \
	if [ -n "$$missing" ]; then \
		echo "Installing Debian packages:$$missing"; \
		apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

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

demo: build
	PYTHONPATH=$(abspath $(BUILD)) $(PYTHON) examples/demo.py examples $(BUILD)/demo

bench: build
	$(MESON) compile -C $(BUILD) bullet_floors
	$(PYTHON) benchmarks/bench.py $(abspath $(BUILD))
	PYTHONPATH=$(abspath $(BUILD)):$(abspath $(BUILD))/src $(PYTHON) benchmarks/json_text_speed.py
	PYTHONPATH=$(abspath $(BUILD)):$(abspath $(BUILD))/src $(PYTHON) benchmarks/preview_speed.py

# The Python-free core from 8 threads at once under ThreadSanitizer, Bullet's
# sources compiled in (fetched into build-tsan/ on first use).
tsan:
	$(MAKE) deps DEBIAN_PACKAGES='$(TSAN_PACKAGES)'
	$(MAKE) -f tests/tsan/tsan.mk build-tsan/bullet-source
	$(MAKE) -f tests/tsan/tsan.mk -j4 tsan-run

clean:
	rm -rf $(BUILD)
