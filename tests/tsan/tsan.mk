# Builds and runs tests/tsan/parallel_core.cpp under ThreadSanitizer. The
# installed Bullet is not instrumented, so the Bullet sources the core runs
# (LinearMath, BulletCollision, BulletDynamics and the file loader) are
# compiled into the program with the sanitizer. They come from Debian's
# source package, fetched into TSAN_BUILD without touching the system's apt
# sources. simdjson links from the installed library: the instrumented code
# sees its header's inline part, where a parser's buffers are sized and the
# text copied into them, but not its parsing kernels, which write only the
# buffers of the parser they are given (the kernels for the CPU are picked
# once, through an atomic pointer). Run through the main Makefile: `make tsan`.

TSAN_BUILD := build-tsan
TSAN_CXX := clang++-14
TSAN_FLAGS := -std=c++17 -O1 -g -fsanitize=thread -DNDEBUG -w
TSAN_APT := $(TSAN_BUILD)/apt
TSAN_BULLET := $(TSAN_BUILD)/bullet-source
APT_OPTIONS = -o Dir::Etc::SourceList=$(abspath $(TSAN_APT))/sources.list -o Dir::Etc::SourceParts=/dev/null \
	-o Dir::State::Lists=$(abspath $(TSAN_APT))/lists

BULLET_SOURCES = $(shell find $(TSAN_BULLET)/src/LinearMath $(TSAN_BULLET)/src/BulletCollision \
	$(TSAN_BULLET)/src/BulletDynamics $(TSAN_BULLET)/Extras/Serialize/BulletFileLoader -name '*.cpp' 2>/dev/null | sort)
CORE_SOURCES := $(wildcard src/allocation/*.cpp src/scene/*.cpp src/bullet_writing/*.cpp src/bullet_check/*.cpp \
	src/bullet_reading/*.cpp src/json_text/*.cpp src/gltf/*.cpp)
TSAN_OBJECTS = $(patsubst $(TSAN_BULLET)/%.cpp,$(TSAN_BUILD)/bullet/%.o,$(BULLET_SOURCES)) \
	$(patsubst %.cpp,$(TSAN_BUILD)/core/%.o,$(CORE_SOURCES) tests/tsan/parallel_core.cpp)

KNOWN_KEYS_DIR := $(TSAN_BUILD)/generated
include src/json_text/known_keys.mk

.PHONY: tsan-run

$(TSAN_BULLET):
	rm -rf $(TSAN_APT) && mkdir -p $(TSAN_APT)/lists/partial
	echo 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main' \
		> $(TSAN_APT)/sources.list
	apt-get $(APT_OPTIONS) update
	cd $(TSAN_APT) && apt-get $(APT_OPTIONS) source bullet
	ln -sfn apt/$$(cd $(TSAN_APT) && ls -d bullet-*/ | head -n 1) $(TSAN_BULLET)

$(TSAN_BUILD)/bullet/%.o: $(TSAN_BULLET)/%.cpp
	@mkdir -p $(dir $@)
	$(TSAN_CXX) $(TSAN_FLAGS) -I$(TSAN_BULLET)/src -c $< -o $@

$(TSAN_BUILD)/core/%.o: %.cpp | $(KNOWN_KEYS_HEADER)
	@mkdir -p $(dir $@)
	$(TSAN_CXX) $(TSAN_FLAGS) -MMD -MP -Isrc -I$(KNOWN_KEYS_DIR) -Itests/cpp/writing -I$(TSAN_BULLET)/src -I$(TSAN_BULLET)/Extras/Serialize -c $< -o $@

$(TSAN_BUILD)/parallel_core: $(TSAN_OBJECTS)
	$(TSAN_CXX) -fsanitize=thread $^ -o $@ -lsimdjson -lpthread

-include $(wildcard $(TSAN_BUILD)/core/*/*/*.d)

tsan-run: $(TSAN_BUILD)/parallel_core
	TSAN_OPTIONS='halt_on_error=1 second_deadlock_stack=1' $(TSAN_BUILD)/parallel_core
