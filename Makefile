# Thin wrapper over CMake: `make run` starts the program on a sample register,
# `make test` builds and runs every test.
BUILD      ?= build
RUN_DIR    ?= run
CMAKE_ARGS ?=

.PHONY: deps configure build run test test-sanitize clean

deps:
	@scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD)

# The sample is copied only into a folder that holds no register yet, so saved work stays.
run: build
	mkdir -p $(RUN_DIR)
	[ -e $(RUN_DIR)/baza.txt ] || cp data/sample/baza.txt $(RUN_DIR)/baza.txt
	cd $(RUN_DIR) && $(CURDIR)/$(BUILD)/src/ui/orvel

test: build
	cd $(BUILD) && ctest --output-on-failure -j2

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	$(MAKE) test BUILD=build-asan CMAKE_ARGS="-DORVEL_SANITIZE=ON -DORVEL_BUILD_BENCH=OFF"

clean:
	rm -rf build build-asan
