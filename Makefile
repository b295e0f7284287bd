# Entry points: make test, make demo, make bench, make fuzz.
JOBS := $(shell nproc)
GEN := -G Ninja
FUZZ_SECONDS ?= 60
# ccache, where present, shares its objects between clones of the tree.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

.PHONY: test demo bench fuzz deps clean

deps:
	bash scripts/install-deps

# Twice: with GCC under AddressSanitizer and UBSan, and once more with Clang
# 14 and the plain allocator, which hands freed addresses back at once; so
# both compilers the tree promises build it. Line tables only: a sanitizer's
# trace needs no more, and full debug information makes the two trees too
# large for a small disk.
TEST_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
test: deps
	cmake -S . -B build/asan $(GEN) $(TEST_FLAGS) -DPALVEX_SANITIZE=ON
	cmake --build build/asan -j$(JOBS)
	ctest --test-dir build/asan --output-on-failure -j$(JOBS)
	cmake -S . -B build/plain $(GEN) -DCMAKE_CXX_COMPILER=clang++-14 $(TEST_FLAGS) -DPALVEX_SANITIZE=OFF
	cmake --build build/plain -j$(JOBS)
	ctest --test-dir build/plain --output-on-failure -j$(JOBS)

demo: deps
	cmake -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALVEX_SANITIZE=OFF
	cmake --build build/release -j$(JOBS) --target palvex_cli
	./build/release/bin/palvex --demo
	./build/release/bin/palvex --demo --compress 0.01

bench: deps
	bash scripts/install-bench-deps
	cmake -S . -B build/bench $(GEN) -DCMAKE_BUILD_TYPE=Release -DPALVEX_SANITIZE=OFF -DPALVEX_BENCH=ON
	cmake --build build/bench -j$(JOBS)
	@for b in build/bench/bench/*_bench; do echo "== $$b"; $$b || true; done

fuzz: deps
	CXX=clang++-14 CC=clang-14 cmake -S . -B build/fuzz $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALVEX_FUZZ=ON
	cmake --build build/fuzz -j$(JOBS) --target palvex_fuzzers
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/run-fuzzers build/fuzz

clean:
	rm -rf build
