# Convenience wrapper around CMake. `make demo` and `make test` do all the set-up.
MAKEFLAGS += --no-print-directory
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

PREFIX ?= /usr/local
# Extra CMake settings, e.g. CMAKE_ARGS=-DQUARVO_WERROR=ON (CI).
CMAKE_ARGS ?=

.PHONY: all configure configure-program build program demo test test-sanitize fuzz bench install package readme clean

all: build

# With the tests, which need GoogleTest.
configure:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVO_TESTS=ON $(CMAKE_ARGS) >/dev/null

# The program alone builds with a compiler, CMake, zlib, OpenSSL, expat and libpng.
configure-program:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) >/dev/null

# Everything: the program, its tools and the tests.
build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the program and the sample image generator, without the tests.
program: configure-program
	@cmake --build $(BUILD) -j $(JOBS) --target quarvo make_sample_image

demo: program
	@$(BUILD)/make_sample_image $(BUILD)/DEMO.NES
	@cd $(BUILD) && ./quarvo DEMO.NES

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer (clang).
test-sanitize:
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DQUARVO_SANITIZE=ON -DQUARVO_TESTS=ON $(CMAKE_ARGS) >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# Honours PREFIX and DESTDIR: make install PREFIX=/usr DESTDIR=/tmp/stage
install: program
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package (binary in /usr/bin, manual page in section 1).
package: program
	@cd $(BUILD) && cpack -G DEB >/dev/null && ls $(CURDIR)/$(BUILD)/*.deb

# The tour in README.md, made again from real runs.
readme: build
	@python3 tools/readme_tour.py --update --quarvo $(BUILD)/quarvo

# Whole runs of build/quarvo on large images against system tools (see bench/).
bench: program
	@cmake --build $(BUILD) -j $(JOBS) --target quarvo_health_bench
	@python3 bench/run_benchmarks.py --quarvo $(BUILD)/quarvo --health-bench $(BUILD)/quarvo_health_bench

# Each libFuzzer target for FUZZ_SECONDS, on a working copy of its seed corpus.
fuzz:
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DQUARVO_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@set -e; for seeds in fuzz/corpus/*/; do \
	  name=$$(basename $$seeds); work=$(FUZZ_BUILD)/corpus-$$name; \
	  mkdir -p $$work && cp -n $$seeds* $$work/ 2>/dev/null || true; \
	  echo "fuzzing $$name for $(FUZZ_SECONDS)s"; \
	  status=0; ASAN_OPTIONS=detect_leaks=1 $(FUZZ_BUILD)/fuzz/$${name}_fuzzer -max_total_time=$(FUZZ_SECONDS) \
	    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/$$name- $$work \
	    >$(FUZZ_BUILD)/$$name.log 2>&1 || status=$$?; \
	  tail -n 4 $(FUZZ_BUILD)/$$name.log; \
	  if [ $$status -ne 0 ]; then tail -n 60 $(FUZZ_BUILD)/$$name.log; exit $$status; fi; \
	done

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
