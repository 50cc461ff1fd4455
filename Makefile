# gambix: the two entry points are `make demo` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE := build/release
TESTDIR := build/test

.PHONY: all demo test build test-build bench bench-quick format clean deps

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
	@bash scripts/setup-deps.sh pgn-extract time
	python3 bench/bench.py $(RELEASE)

bench-quick: build
	@bash scripts/setup-deps.sh pgn-extract time
	python3 bench/bench.py $(RELEASE) --quick --results $(RELEASE)/bench-data/RESULTS-quick.md

format:
	clang-format -i $$(find src tests bench tools -name '*.cpp' -o -name '*.h')

clean:
	rm -rf build
