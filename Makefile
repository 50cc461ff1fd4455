# gambix: the two entry points are `make demo` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE := build/release
PREFIX ?= /usr/local
TESTDIR := build/test
CLANGDIR := build/clang
FUZZDIR := build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_PARALLEL ?= 1
SMOKE_SECONDS := 30
# The pinned tools of the warning build, the fuzz targets and the format check.
CLANG_PACKAGES := clang-14 libclang-rt-14-dev clang-format-14

.PHONY: all demo install test build test-build test-sanitized test-release test-clang clang-build \
	fuzz-smoke fuzz-run fuzz-build bench bench-quick bench-scale bench-cluster fuzz format clean deps

all: build

deps:
	@bash scripts/setup-deps.sh

build: deps
	@cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAMBIX_TESTS=OFF -DGAMBIX_E2E=ON \
		-DGAMBIX_BENCH=ON >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS)

# Installs the program, its manual and its bash completion under PREFIX
# (DESTDIR, when set, is put before it, for packaging).
install: build
	cmake --install $(RELEASE) --prefix $(PREFIX)

demo: build
	cd examples && ../$(RELEASE)/gambix -s sample.pgn

test-build: deps
	@cmake -S . -B $(TESTDIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAMBIX_SANITIZE=ON -DGAMBIX_WERROR=ON >/dev/null
	@cmake --build $(TESTDIR) -j $(JOBS)

# Every check, one after another (each uses JOBS cores): the sanitizer
# build with every test; the shipped binary (Release, optimised across
# files) through the end-to-end tests; the tree built by clang with
# warnings as errors; each fuzz target for SMOKE_SECONDS. The clang steps
# are skipped with a notice where clang-14 cannot be installed (not in CI).
test:
	@bash scripts/setup-deps.sh --optional $(CLANG_PACKAGES)
	@$(MAKE) --no-print-directory test-sanitized
	@$(MAKE) --no-print-directory test-release
	@$(MAKE) --no-print-directory test-clang
	@$(MAKE) --no-print-directory fuzz-smoke

test-sanitized: test-build
	cd $(TESTDIR) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)

test-release: build
	cd $(RELEASE) && ctest -L e2e --output-on-failure -j $(JOBS)

# Tests, benchmarks and tools built by clang, warnings as errors (unoptimised:
# the warnings are the same, the build is quicker).
test-clang:
	@bash scripts/with_clang.sh "the clang -Werror build" $(MAKE) --no-print-directory clang-build

clang-build: deps
	@cmake -S . -B $(CLANGDIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug \
		-DGAMBIX_WERROR=ON -DGAMBIX_BENCH=ON >/dev/null
	@cmake --build $(CLANGDIR) -j $(JOBS)

fuzz-smoke:
	@bash scripts/with_clang.sh --fuzzer "the fuzz smoke" \
		$(MAKE) --no-print-directory fuzz-run FUZZ_SECONDS=$(SMOKE_SECONDS) FUZZ_PARALLEL=$(JOBS)

# The benchmark table (bench/bench.py): gambix against grep, split, cat and
# pgn-extract on generated databases of 100,000 and 1,000,000 games, written
# to bench/RESULTS.md; bench-quick runs the 100,000-game database only.
bench: build
	@bash scripts/setup-deps.sh pgn-extract time zstd
	python3 bench/bench.py $(RELEASE)

# gambix-cluster on a local three-worker Dask cluster against gambix alone
# (bench/bench_cluster.py), on the database of bench-scale unless named.
CLUSTER_DATABASE ?= $(RELEASE)/bench-data/games-5000000.pgn
bench-cluster: build
	/usr/bin/python3 bench/bench_cluster.py $(RELEASE)/gambix $(CLUSTER_DATABASE) \
		--results bench/RESULTS-cluster.md

bench-quick: build
	@bash scripts/setup-deps.sh pgn-extract time zstd
	python3 bench/bench.py $(RELEASE) --quick --results $(RELEASE)/bench-data/RESULTS-quick.md

# INDEX, LIST, FILTER and REDUCE on 5,000,000 and 20,000,000 generated games
# (some 18 GB, kept in build/release/bench-data) with the default memory
# budget and with 256M, against grep -c and pgn-extract -D, written to
# bench/RESULTS-scale.md (bench/bench_scale.py; about an hour). Smaller:
# make bench-scale SCALE_GAMES="100000 400000" RUNS=1
bench-scale: build
	@bash scripts/setup-deps.sh pgn-extract time
	python3 bench/bench_scale.py $(RELEASE)

# The fuzz targets, built by clang with libFuzzer, each run FUZZ_SECONDS
# (FUZZ_PARALLEL at once): make fuzz FUZZ_SECONDS=600 FUZZ_PARALLEL=4
fuzz: deps
	@bash scripts/setup-deps.sh clang-14 libclang-rt-14-dev
	@$(MAKE) --no-print-directory fuzz-run

fuzz-run: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_PARALLEL=$(FUZZ_PARALLEL) bash fuzz/run.sh $(FUZZDIR)

fuzz-build: deps
	@cmake -S . -B $(FUZZDIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DGAMBIX_FUZZ=ON -DGAMBIX_TESTS=OFF -DGAMBIX_WERROR=ON >/dev/null
	@cmake --build $(FUZZDIR) -j $(JOBS)

# The format check (ctest format) uses the same pinned clang-format.
format:
	clang-format-14 -i $$(find src tests bench tools fuzz -name '*.cpp' -o -name '*.h')

clean:
	rm -rf build
