# arprint: `make demo` and `make test` work on a fresh machine; both install
# what is missing first.
BUILD       ?= build
ASAN_BUILD  ?= build-asan
BENCH_BUILD ?= build-bench
FUZZ_BUILD  ?= build-fuzz
JOBS        ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build test asan bench demo golden format format-check tidy fuzz-smoke clean

all: build

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DARPRINT_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DARPRINT_BENCH=ON -DARPRINT_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@set -e; for b in $(BENCH_BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

demo: build
	./$(BUILD)/app/arprint play content/demo --script content/demo/demo.session --narrate

# Rewrites the renderer's reference pictures (tests/render/golden/*.png)
# from the current build; look at the changed pictures before committing.
golden: build
	ARPRINT_UPDATE_GOLDEN=1 ./$(BUILD)/tests/arprint_tests --gtest_filter='RenderTest.Golden*'

# Each libFuzzer target for 30 s from its seed corpus (new inputs go to the
# build folder). Skipped with a notice where clang or libFuzzer is missing.
fuzz-smoke: deps
	@if ! command -v clang++ >/dev/null 2>&1 || \
	    ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' | \
	      clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then \
		echo "fuzz-smoke: clang or libFuzzer is missing; skipped"; exit 0; \
	fi; \
	set -e; \
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DARPRINT_FUZZ=ON -DARPRINT_TESTS=OFF $(CMAKE_FLAGS); \
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target scene_fuzz script_fuzz asset_fuzz live_fuzz; \
	for t in scene_fuzz script_fuzz asset_fuzz live_fuzz; do \
		mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
		echo "== $$t"; \
		$(FUZZ_BUILD)/fuzz/$$t -max_total_time=30 -timeout=10 -rss_limit_mb=2048 \
			$(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t; \
	done

format: deps
	git ls-files '*.cpp' '*.hpp' | xargs clang-format -i

# Fails on any file clang-format would change.
format-check: deps
	git ls-files '*.cpp' '*.hpp' | xargs clang-format --dry-run -Werror

# clang-tidy (.clang-tidy: bugprone-*, performance-*) over the project's
# sources, with the compile commands of the normal build.
tidy: build
	git ls-files 'host/*.cpp' 'shell/*.cpp' 'targets/*.cpp' 'sequences/*.cpp' 'effects/*.cpp' \
		'spatial/*.cpp' 'scenefile/*.cpp' 'tracking/*.cpp' 'render/*.cpp' 'app/*.cpp' | \
		xargs -P $(JOBS) -n 4 clang-tidy -p $(BUILD) --quiet

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
