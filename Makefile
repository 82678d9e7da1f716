# The newcomer's door: `make run` and `make test` install what is missing, build with
# CMake and run. The build itself lives in CMakeLists.txt and CMakePresets.json.
PRESET ?= dev
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_CORPUS ?= build/fuzz-corpus

.PHONY: run test build deps bench fuzz package screenshots clean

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
	bench/batch_bench.sh build/release
	bench/spectrum_bench.sh build/release
	bench/run_gui.sh build/release

# Each libFuzzer target for FUZZ_SECONDS, from the committed seeds; what it finds goes
# to FUZZ_CORPUS, outside the tree that git tracks.
fuzz:
	@packaging/setup-debian.sh packaging/debian-packages-fuzz.txt
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	tests/fuzz/run.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_CORPUS)

# The Debian package, quorvel_<version>_<arch>.deb, from a release build.
package: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	cd build/release && cpack -G DEB
	@ls build/release/quorvel_*.deb

# The guide's and the AppStream listing's screenshots, from a real run on Xvfb.
screenshots: build
	@packaging/setup-debian.sh packaging/debian-packages-docs.txt
	docs/make-screenshots.sh build/$(PRESET)/quorvel docs/screenshots

clean:
	rm -rf build
