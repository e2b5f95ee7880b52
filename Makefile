# The two set-up commands of the README: `make run` and `make test`.
BUILD ?= build
# As many compilers at once as there are cores, never more: a small machine would run out of memory.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The generator is chosen when a build folder is first configured, after scripts/setup has
# installed ninja, not when this file is read.
GENERATOR = $$(command -v ninja >/dev/null 2>&1 && echo Ninja || echo 'Unix Makefiles')
# make run and make test configure the build folder alike (warnings are errors in both), so that
# make test after make run compiles only what make run left out. make run leaves out the tests,
# the benchmarks and the fuzz corpora (BUILD_TESTING=OFF, and only the programs built); make test
# turns BUILD_TESTING on, which adds targets and changes no compile command of the program's.
CONFIGURE := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVELON_WERROR=ON
PROGRAMS := Kavelon kavelon-db kavelon-help

.PHONY: setup setup-test configure configure-test build build-run run test test-sanitize trials fuzz bench deb clean

# What building and running need; setup-test adds what only the tests need (a PostgreSQL server,
# CUPS, an X server and window managers, GoogleTest, …).
setup:
	./scripts/setup
setup-test:
	./scripts/setup --test

# A configure that failed leaves a cache but no build files: configure again until it succeeds.
# A build folder configured before without warnings as errors (or, for make test, without the
# tests) is configured again with them; otherwise it is left as it is.
configure: setup
	@if [ ! -f $(BUILD)/build.ninja ] && [ ! -f $(BUILD)/Makefile ]; then \
	  rm -f $(BUILD)/CMakeCache.txt; \
	  cmake -S . -B $(BUILD) -G "$(GENERATOR)" $(CONFIGURE) -DBUILD_TESTING=OFF; \
	elif ! grep -qx 'KAVELON_WERROR:BOOL=ON' $(BUILD)/CMakeCache.txt; then \
	  cmake -S . -B $(BUILD) $(CONFIGURE); \
	fi

configure-test: setup-test
	@if [ ! -f $(BUILD)/build.ninja ] && [ ! -f $(BUILD)/Makefile ]; then \
	  rm -f $(BUILD)/CMakeCache.txt; \
	  cmake -S . -B $(BUILD) -G "$(GENERATOR)" $(CONFIGURE) -DBUILD_TESTING=ON; \
	elif ! grep -qx 'KAVELON_WERROR:BOOL=ON' $(BUILD)/CMakeCache.txt \
	     || ! grep -qx 'BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt; then \
	  cmake -S . -B $(BUILD) $(CONFIGURE) -DBUILD_TESTING=ON; \
	fi

# Only the program and its tools.
build-run: configure
	cmake --build $(BUILD) --parallel $(JOBS) --target $(PROGRAMS)

build: configure-test
	cmake --build $(BUILD) --parallel $(JOBS)

run: build-run
	mkdir -p demo
	[ -f demo/кавелон.mdb ] || $(BUILD)/kavelon-db create --demo demo/кавелон.mdb
	cp -f $(BUILD)/СПРАВКА demo/ 2>/dev/null || true
	cd demo && ../$(BUILD)/Kavelon

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel 2 --timeout 600

# The whole suite built with AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer in
# build-sanitize: every test, and every program a test starts, stops at the first fault found.
# Leaks wholly inside libraries not ours are named, with the reason, in tests/sanitize/lsan.supp.
# Not part of make test: it takes about twice as long.
SANITIZE_ENV := ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

test-sanitize: setup-test
	@if [ ! -f build-sanitize/build.ninja ] && [ ! -f build-sanitize/Makefile ]; then \
	  rm -f build-sanitize/CMakeCache.txt; \
	  cmake -S . -B build-sanitize -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVELON_SANITIZE=ON; \
	else \
	  cmake -S . -B build-sanitize -DKAVELON_SANITIZE=ON; \
	fi
	cmake --build build-sanitize --parallel $(JOBS)
	cd build-sanitize && $(SANITIZE_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel 2 --timeout 1200

# The fault trials at their full counts (about an hour): kill -9, two writers, mutated files.
trials: build
	cd $(BUILD) && KAVELON_TRIALS=full QT_QPA_PLATFORM=offscreen ctest --output-on-failure -L slow --timeout 7200

# The fuzz targets, built with clang, libFuzzer and AddressSanitizer in build-fuzz; run one with
# build-fuzz/fuzz/fuzz_filter fuzz/corpus/filter (or fuzz_field_text, fuzz_page_file,
# fuzz_database_open).
fuzz:
	./scripts/setup --fuzz
	cmake -S . -B build-fuzz -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKAVELON_FUZZ=ON
	cmake --build build-fuzz --parallel $(JOBS) --target fuzz_filter fuzz_field_text fuzz_page_file fuzz_database_open

bench: build
	for b in $(BUILD)/bench/bench_*; do $$b; done

# A Debian package of the program and its tools (build/kavelon_VERSION_ARCH.deb), built from make
# run's build and checked by lintian, which fails on an error.
deb: build-run
	./scripts/setup --deb
	cd $(BUILD) && rm -f kavelon_*.deb && cpack -G DEB
	lintian --fail-on error $(BUILD)/kavelon_*.deb

clean:
	rm -rf $(BUILD)
