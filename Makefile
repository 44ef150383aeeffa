# Thin wrapper over CMake: `make run` builds the program and runs it in examples/,
# `make test` builds and runs every test, `make bench` times the search on examples/.
# Each configuration is a preset of CMakePresets.json; the folders here may override its own.
# dvojtazka-solve needs nlohmann/json; `make test` and `make windows` install it when missing.
BUILD ?= build
TEST_BUILD ?= build-test
WINDOWS_BUILD ?= build-windows
BENCH_BUILD ?= build-rel
CMAKE_FLAGS ?=

.PHONY: all run test bench windows windows-test clean

# The program alone: no test framework needed.
all:
	cmake --preset run -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD)

run: all
	cd examples && ../$(BUILD)/dvojtazka

test:
	bash .ci/apt_install.sh nlohmann-json3-dev
	cmake --preset test -B $(TEST_BUILD) $(CMAKE_FLAGS)
	cmake --build $(TEST_BUILD)
	ctest --test-dir $(TEST_BUILD) --output-on-failure -j $$(nproc)

bench:
	cmake --preset bench -B $(BENCH_BUILD) $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) --target dvojtazka-bench
	$(BENCH_BUILD)/bench/dvojtazka-bench examples

# A static dvojtazka.exe, cross-built with MinGW-w64.
windows:
	bash .ci/apt_install.sh nlohmann-json3-dev
	cmake --preset windows -B $(WINDOWS_BUILD) $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD)

# The same, then every end-to-end case on it under Wine (installs both when missing).
windows-test:
	WINDOWS_BUILD=$(WINDOWS_BUILD) bash .ci/windows.sh

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(WINDOWS_BUILD) $(BENCH_BUILD) build-sanitize build-clang build-prof
