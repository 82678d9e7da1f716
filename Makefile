# The newcomer's door: `make run` and `make test` install what is missing, build with
# CMake and run. The build itself lives in CMakeLists.txt and CMakePresets.json.
PRESET ?= dev
JOBS ?= $(shell nproc)

.PHONY: run test build deps bench clean

deps:
	@packaging/setup-debian.sh

build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	build/$(PRESET)/quorvel

test: build
	ctest --preset $(PRESET) -j $(JOBS)

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	bench/run.sh build/release
	bench/run_gui.sh build/release

clean:
	rm -rf build
