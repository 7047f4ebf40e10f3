# Thin wrapper over CMake: `make run` starts the program on a sample register,
# `make test` builds and runs every test, `make package` builds the Debian package.
BUILD      ?= build
PKG_BUILD  ?= build-package
RUN_DIR    ?= run
CMAKE_ARGS ?=

.PHONY: deps configure build run test test-sanitize test-thread package clean

deps:
	@scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WERROR_ARGS) $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD)

# The sample is copied only into a folder that holds no register yet, so saved work stays.
run: configure
	cmake --build $(BUILD) --target orvel
	mkdir -p $(RUN_DIR)
	[ -e $(RUN_DIR)/baza.txt ] || cp data/sample/baza.txt $(RUN_DIR)/baza.txt
	cd $(RUN_DIR) && $(CURDIR)/$(BUILD)/src/app/orvel

# The tests' builds, and so CI's, take every warning for an error.
test: WERROR_ARGS = -DORVEL_WERROR=ON
test: build
	cd $(BUILD) && ctest --output-on-failure -j2

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer. Any report,
# leaks included, ends the test that made it with a failure and a stack trace.
test-sanitize: export ASAN_OPTIONS = detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:halt_on_error=1
test-sanitize: export UBSAN_OPTIONS = print_stacktrace=1:halt_on_error=1
test-sanitize:
	$(MAKE) test BUILD=build-asan CMAKE_ARGS="-DORVEL_SANITIZE=ON -DORVEL_BUILD_BENCH=OFF"

# The core tests built with ThreadSanitizer, for the import and the save, which write on a
# thread of their own. The core alone: Qt's libraries are not built for the sanitizer.
test-thread: export TSAN_OPTIONS = halt_on_error=1:second_deadlock_stack=1
test-thread:
	$(MAKE) test BUILD=build-tsan CMAKE_ARGS="-DORVEL_SANITIZE_THREAD=ON -DORVEL_BUILD_UI=OFF -DORVEL_BUILD_BENCH=OFF"

# A release build of the program alone, packed as a .deb into $(PKG_BUILD).
package: deps
	cmake -S . -B $(PKG_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DORVEL_BUILD_TESTS=OFF -DORVEL_BUILD_BENCH=OFF
	cmake --build $(PKG_BUILD)
	cd $(PKG_BUILD) && cpack -G DEB

clean:
	rm -rf build build-asan build-tsan build-package
