# The commands a user and CI run. Each installs the Debian packages it is missing first.

BUILD        ?= build
JOBS         ?= $(shell nproc)
FUZZ_SECONDS ?= 60

BUILD_PACKAGES := cmake make g++ pkg-config zlib1g-dev libminizip-dev qt6-base-dev libsodium-dev fonts-dejavu-core
TEST_PACKAGES  := libgtest-dev libgmock-dev clang-format desktop-file-utils
# strace counts the folder listings of one start of the launcher; qstat is the server browser's
# reference.
BENCH_PACKAGES := libbenchmark-dev strace qstat
FUZZ_PACKAGES  := clang-14 libclang-rt-14-dev
# dpkg-shlibdeps for the package's dependencies; the validators its check runs.
PACKAGE_PACKAGES := dpkg-dev desktop-file-utils appstream
# The real-engine test's: Debian's OpenArena server, which runs on ioquake3's ioq3ded, and zip
# for a mod archive of the test's own.
E2E_PACKAGES := ioquake3-server openarena-server openarena-data zip

RELEASE_DIR := $(BUILD)/release
TEST_DIR    := $(BUILD)/test
FUZZ_DIR    := $(BUILD)/fuzz
ENGINE_DIR  := $(RELEASE_DIR)/tests/engine

SANDBOX     := $(BUILD)/sandbox
PREFIX      ?= /usr/local

.PHONY: all deps build run test e2e bench fuzz install package clean

all: build

deps:
	@tools/install-deps $(BUILD_PACKAGES) $(TEST_PACKAGES) $(BENCH_PACKAGES)

build: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKROVETH_TESTS=OFF -DKROVETH_BENCH=ON
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# Without GAME, the launcher starts in a sandbox: its own settings folder inside the build tree
# and, as the game, an installed OpenArena (read-only, its home folder in the sandbox) or else a
# small sample game folder. With GAME=/path/to/quake3 it uses your settings and game.
run: build
ifeq ($(GAME),)
	tools/sample_game/run-sandbox $(RELEASE_DIR) $(SANDBOX)
else
	$(RELEASE_DIR)/tools/sample_game/make_sample_game --use-game-folder "$(GAME)"
	$(RELEASE_DIR)/src/app/kroveth
endif

# The tests run under AddressSanitizer and UndefinedBehaviorSanitizer; any compiler warning fails
# their build.
test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DKROVETH_SANITIZE=ON -DKROVETH_TESTS=ON \
	    -DKROVETH_WERROR=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	tools/check-format
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

# The built launcher starts a real OpenArena dedicated server on 127.0.0.1 and the server is
# asked what it plays, by q3_status of the release build. Not part of make test: it needs the
# game's packages (about 420 MB).
e2e: build
	@tools/install-deps $(E2E_PACKAGES)
	tests/engine/run_engine_e2e.sh $(RELEASE_DIR)/src/app/kroveth $(ENGINE_DIR)/q3_status

bench: build
	$(RELEASE_DIR)/bench/kroveth_bench
	$(RELEASE_DIR)/bench/levelshot_bench
	$(RELEASE_DIR)/bench/server_browser/kroveth_server_browser_bench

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
