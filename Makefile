# Two commands set everything up on a fresh Debian 12 machine:
#   make demo   builds the suite and flies a demo flight against a local stand-in service
#   make test   builds the suite and runs every test, the core ones again under ThreadSanitizer
#               and under AddressSanitizer with UndefinedBehaviorSanitizer, and each fuzz target
#               briefly
#   make package  builds the release archive (a zip of the Tarvel folder)

# fonts-symbola draws the circled T of the map's target marks, which no default font here has.
PACKAGES := cmake g++ make pkg-config git \
            qt6-base-dev libqt6sql6-sqlite libgl-dev libcurl4-openssl-dev libssl-dev \
            nlohmann-json3-dev libcli11-dev libcpp-httplib-dev \
            libgtest-dev libgmock-dev libbenchmark-dev \
            xvfb xauth fonts-symbola \
            clang libclang-rt-dev

JOBS ?= $(shell nproc)
BUILD ?= build
TSAN_BUILD ?= build-tsan
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
# Seconds each fuzz target runs in `make fuzz`; `make test` gives each FUZZ_CI_SECONDS.
FUZZ_SECONDS ?= 60
FUZZ_CI_SECONDS ?= 10
# `make test` fuzzes from a fixed seed, so it finds nothing new by chance; `make fuzz` explores.
FUZZ_CI_SEED ?= 1
CMAKE_FLAGS ?=

.PHONY: all deps build test test-fast tsan asan fuzz fuzz-build fuzz-ci demo package bench format clean

all: build

# Installs the Debian packages that are missing, and nothing when all are there.
deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	    echo "Installing missing packages:$$missing"; \
	    if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
	    $$sudo apt-get update && \
	    $$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test-fast: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The threaded core (no Qt) once more, under ThreadSanitizer. Address-space randomisation is
# switched off for the run because the sanitizer's memory layout clashes with the high
# randomisation of recent kernels.
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DSANITIZE=thread -DTARVEL_GUI=OFF -DTARVEL_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tsan.supp" \
	    setarch $$(uname -m) -R ctest --output-on-failure -j $(JOBS) -L core --timeout 300

# The core tests (no Qt) once more, under AddressSanitizer and UndefinedBehaviorSanitizer:
# memory errors, leaks and undefined behaviour fail the test that meets them. Built without
# optimisation, which halves its build time on a small CI machine; the sanitizers need none.
asan: deps
	cmake -S . -B $(ASAN_BUILD) -DSANITIZE=address,undefined -DTARVEL_GUI=OFF -DTARVEL_BENCH=OFF \
	    -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS="detect_leaks=1 strict_string_checks=1" \
	    UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" \
	    ctest --output-on-failure -j $(JOBS) -L core --timeout 300

# The libFuzzer targets (fuzz/), built by clang in a folder of their own so that the normal
# build stays with GCC.
fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DTARVEL_FUZZ=ON -DTARVEL_GUI=OFF \
	    -DTARVEL_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

# Runs every fuzz target for FUZZ_SECONDS (make fuzz FUZZ_SECONDS=600 for a longer look).
fuzz: fuzz-build
	./fuzz/run_fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-ci: fuzz-build
	./fuzz/run_fuzz.sh $(FUZZ_BUILD) $(FUZZ_CI_SECONDS) $(FUZZ_CI_SEED)

test: test-fast tsan asan fuzz-ci

bench: build
	@for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

demo: build
	./tools/demo.sh $(BUILD)

# The release archive: the installed Tarvel folder as a zip in $(BUILD)/.
package: build
	cmake --build $(BUILD) --target package

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(TSAN_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
