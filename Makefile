# The commands a user and CI run. Each installs the Debian packages it is missing first.

BUILD        ?= build
JOBS         ?= $(shell nproc)
FUZZ_SECONDS ?= 60

BUILD_PACKAGES := cmake make g++ pkg-config zlib1g-dev libminizip-dev qt6-base-dev libsodium-dev fonts-dejavu-core
TEST_PACKAGES  := libgtest-dev libgmock-dev
BENCH_PACKAGES := libbenchmark-dev
FUZZ_PACKAGES  := clang-14 libclang-rt-14-dev
# dpkg-shlibdeps for the package's dependencies; the validators its check runs.
PACKAGE_PACKAGES := dpkg-dev desktop-file-utils appstream

RELEASE_DIR := $(BUILD)/release
TEST_DIR    := $(BUILD)/test
FUZZ_DIR    := $(BUILD)/fuzz

SANDBOX     := $(BUILD)/sandbox
PREFIX      ?= /usr/local

.PHONY: all deps build run test bench fuzz install package clean

all: build

deps:
	@tools/install-deps $(BUILD_PACKAGES) $(TEST_PACKAGES) $(BENCH_PACKAGES)

build: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKROVETH_TESTS=OFF -DKROVETH_BENCH=ON
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# Without GAME, the launcher starts in a sandbox: its own settings folder and a small sample
# game folder inside the build tree. With GAME=/path/to/quake3 it uses your settings and game.
run: build
ifeq ($(GAME),)
	$(RELEASE_DIR)/tools/sample_game/make_sample_game $(SANDBOX)
	XDG_CONFIG_HOME="$(abspath $(SANDBOX))/config" XDG_DATA_HOME="$(abspath $(SANDBOX))/data" \
	    $(RELEASE_DIR)/src/app/kroveth
else
	$(RELEASE_DIR)/tools/sample_game/make_sample_game --use-game-folder "$(GAME)"
	$(RELEASE_DIR)/src/app/kroveth
endif

# The tests run under AddressSanitizer and UndefinedBehaviorSanitizer.
test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DKROVETH_SANITIZE=ON -DKROVETH_TESTS=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	$(RELEASE_DIR)/bench/kroveth_bench

fuzz: deps
	@tools/install-deps $(FUZZ_PACKAGES)
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKROVETH_TESTS=OFF -DKROVETH_FUZZ=ON \
	    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	$(FUZZ_DIR)/fuzz/make_pak_seeds $(FUZZ_DIR)/corpus/fuzz_pak_scanner
	@for target in $(FUZZ_DIR)/fuzz/fuzz_*; do \
	    name=$$(basename $$target); corpus=$(FUZZ_DIR)/corpus/$$name; \
	    mkdir -p $$corpus && cp -n fuzz/corpus/$${name#fuzz_}/* $$corpus/ 2>/dev/null; \
	    echo "== $$name for $(FUZZ_SECONDS) s"; \
	    $$target -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $$corpus || exit 1; \
	done

# The release build under PREFIX (DESTDIR is honoured, as cmake --install reads it).
install: build
	cmake --install $(RELEASE_DIR) --prefix "$(PREFIX)" --strip

# A Debian package of the release build for /usr, checked with dpkg-deb. It needs the release
# build, so it is a target of its own rather than part of make test.
package: build
	@tools/install-deps $(PACKAGE_PACKAGES)
	rm -f $(RELEASE_DIR)/kroveth_*.deb
	cd $(RELEASE_DIR) && cpack -G DEB
	tests/packaging/check_deb.sh $(RELEASE_DIR)/kroveth_*.deb
	@echo "Package: $$(ls $(RELEASE_DIR)/kroveth_*.deb)"

clean:
	rm -rf $(BUILD)
