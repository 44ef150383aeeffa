# Thin wrapper over CMake: `make run` builds the program and runs it in examples/,
# `make test` builds and runs every test.
BUILD ?= build
TEST_BUILD ?= build-test
CMAKE_FLAGS ?=

.PHONY: all run test bench clean

all:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD)

run: all
	cd examples && ../$(BUILD)/dvojtazka

test:
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(TEST_BUILD)
	ctest --test-dir $(TEST_BUILD) --output-on-failure -j $$(nproc)

bench: all
	$(BUILD)/bench/dvojtazka-bench examples

clean:
	rm -rf $(BUILD) $(TEST_BUILD)
