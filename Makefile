# gambix: the two entry points are `make demo` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE := build/release
TESTDIR := build/test
FUZZDIR := build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_PARALLEL ?= 1

.PHONY: all demo test build test-build bench bench-quick fuzz format clean deps

all: build

deps:
	@bash scripts/setup-deps.sh

build: deps
	@cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAMBIX_TESTS=OFF -DGAMBIX_BENCH=ON >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS)

demo: build
	cd examples && ../$(RELEASE)/gambix -s sample.pgn

test-build: deps
	@cmake -S . -B $(TESTDIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAMBIX_SANITIZE=ON -DGAMBIX_WERROR=ON >/dev/null
	@cmake --build $(TESTDIR) -j $(JOBS)

test: test-build
	cd $(TESTDIR) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)

# The benchmark table (bench/bench.py): gambix against grep, split, cat and
# pgn-extract on generated databases of 100,000 and 1,000,000 games, written
# to bench/RESULTS.md; bench-quick runs the 100,000-game database only.
bench: build
	@bash scripts/setup-deps.sh pgn-extract time zstd
	python3 bench/bench.py $(RELEASE)

bench-quick: build
	@bash scripts/setup-deps.sh pgn-extract time zstd
	python3 bench/bench.py $(RELEASE) --quick --results $(RELEASE)/bench-data/RESULTS-quick.md

# The fuzz targets, built by clang with libFuzzer, each run FUZZ_SECONDS
# (FUZZ_PARALLEL at once): make fuzz FUZZ_SECONDS=600 FUZZ_PARALLEL=4
fuzz: deps
	@bash scripts/setup-deps.sh clang-14 libclang-rt-14-dev
	@cmake -S . -B $(FUZZDIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAMBIX_FUZZ=ON -DGAMBIX_TESTS=OFF >/dev/null
	@cmake --build $(FUZZDIR) -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_PARALLEL=$(FUZZ_PARALLEL) bash fuzz/run.sh $(FUZZDIR)

format:
	clang-format -i $$(find src tests bench tools fuzz -name '*.cpp' -o -name '*.h')

clean:
	rm -rf build
