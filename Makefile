# The two commands of the README: `make test` and `make demo`. Both install what is missing first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
WIN_BUILD  ?= build-windows
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test test-fast test-simd test-sanitize windows test-windows demo bench fuzz clean

all: build

deps:
	@scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DBRONTAVEL_WERROR=ON $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The full check: the release build (at every SIMD level), then the same tests under ASan and
# UBSan, then the Windows build under Wine. CI=1 makes a missing outside tool fail its test
# instead of skipping it.
test: test-fast test-simd test-sanitize test-windows

# The Windows build's end-to-end test (label windows-end-to-end) runs with test-windows.
test-fast: build
	cd $(BUILD) && CI=1 ctest -LE windows-end-to-end --output-on-failure -j $(JOBS) --timeout 600

# The kernels of every lower level give the same bytes as the best one: the test programs of the
# folders that have kernels (and everything that draws through them), and the fuzz corpora.
SIMD_LABELS = ^(image|transitions|captions|stage|media|fuzz)$$
test-simd: build
	cd $(BUILD) && BRONTAVEL_SIMD=scalar CI=1 ctest -L '$(SIMD_LABELS)' --output-on-failure -j $(JOBS) --timeout 600
	cd $(BUILD) && BRONTAVEL_SIMD=sse2 CI=1 ctest -L '$(SIMD_LABELS)' --output-on-failure -j $(JOBS) --timeout 600

test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DBRONTAVEL_WERROR=ON -DBRONTAVEL_SANITIZE=ON \
	  -DBRONTAVEL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 CI=1 ctest -LE windows-end-to-end \
	  --output-on-failure -j $(JOBS) --timeout 900

# The Windows programs, cross-built with mingw-w64: build-windows/bin/brontavel-player.exe and
# brontavel.exe, each one self-contained file.
windows: deps
	cmake -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DBRONTAVEL_WERROR=ON -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(WIN_BUILD) -j $(JOBS)

# The Windows test programs under Wine: a fresh prefix, one Xvfb and one lasting wineserver for
# the whole run (scripts/run-windows-tests); then the end-to-end test of the Windows programs,
# driven from the Linux build.
test-windows: windows build
	# A test program that fails is run once more: Wine's media parser can hang on a damaged clip
	# (the player gives up after 20 s), and Wine then crashes at exit though every test passed.
	CI=1 scripts/run-windows-tests $(WIN_BUILD) -j $(JOBS) --repeat until-pass:2
	cd $(BUILD) && BRONTAVEL_WINDOWS_BUILD=$(abspath $(WIN_BUILD)) CI=1 ctest -L windows-end-to-end \
	  --output-on-failure --timeout 900

demo: build
	scripts/make-demo $(BUILD)

bench: build
	scripts/run-benchmarks $(BUILD)

# libFuzzer builds of every fuzz target (clang), for longer fuzzing sessions by hand.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DBRONTAVEL_FUZZ=ON -DBRONTAVEL_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WIN_BUILD)
