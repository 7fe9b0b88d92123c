# The two commands of the README, and the others. Every target first installs what is missing.
# The test presets; release is the optimised vantroit for authors (and the benchmarks).
PRESETS := native win32 win64
JOBS ?= $(shell nproc)

.PHONY: all deps build configure test format demo demo-install fuzz bench clean
all: build

deps:
	@tools/install-deps

# Configures a preset once, through its ci- preset so that a warning fails the build; later builds
# let CMake notice changes themselves. A tree configured without warnings as errors gets them.
build/%/CMakeCache.txt: | deps
	@cmake --preset ci-$* >/dev/null

# The release build is for authors and the benchmarks, not the tests: its own preset as it is.
build/release/CMakeCache.txt: | deps
	@cmake --preset release >/dev/null

configure: deps $(foreach p,$(PRESETS) release,build/$(p)/CMakeCache.txt)
	@for preset in $(PRESETS); do \
	  grep -q '^VANTRO_WERROR:BOOL=ON$$' build/$$preset/CMakeCache.txt \
	    || cmake --preset ci-$$preset >/dev/null || exit 1; \
	done

build: configure
	@for preset in $(PRESETS); do \
	  started=$$(date +%s); \
	  cmake --build build/$$preset -j $(JOBS) >build/$$preset/build.log 2>&1 \
	    || { cat build/$$preset/build.log; echo "build of $$preset failed"; exit 1; }; \
	  elapsed=$$(( $$(date +%s) - started )); [ $$elapsed -lt 5 ] || echo "built $$preset in $$elapsed s"; \
	done
	@cmake --build build/release -j $(JOBS) --target vantroit >build/release/build.log 2>&1 \
	  || { cat build/release/build.log; echo "build of release failed"; exit 1; }
	@echo "built build/win32/Setup.exe, build/win64/, build/native/ (tests), build/release/vantroit"

test: build
	@tests/run-tests $(PRESETS)

# Formats every C++ file with the root .clang-format (CHANGED=1: only those changed on this branch).
format: deps
	@tools/check-format --fix $(if $(CHANGED),--changed)

demo: build
	@examples/demo/run

# Installs the demo under Wine through the setup window, shows what it did, and removes it again.
demo-install: build
	@examples/demo/install

# Each fuzzer for FUZZ_SECONDS (make test runs them for a few seconds only).
FUZZ_SECONDS ?= 300
fuzz: build
	@status=0; for fuzzer in build/native/tests/fuzz/fuzz_*; do \
	  [ -x "$$fuzzer" ] || continue; name=$$(basename $$fuzzer); \
	  echo "== $$name for $(FUZZ_SECONDS) s"; \
	  tests/fuzz/run-fuzzer $$fuzzer build/native/fuzz-corpus/$$name tests/fuzz/corpus/$$name \
	    $(FUZZ_SECONDS) 2>&1 | tail -n 3 || status=1; \
	done; exit $$status

bench: build
	@cmake --build build/release -j $(JOBS) --target benchmarks >/dev/null
	@bench/run build/release

clean:
	rm -rf build
