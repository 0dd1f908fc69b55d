# The two commands a newcomer needs: `make play` and `make test`. Both install what is missing first.

PACKAGES := cmake g++ make ninja-build pkg-config ccache \
            qt6-base-dev libxcb1-dev qt6-multimedia-dev qt6-webengine-dev libgl-dev qt6-translations-l10n \
            libgtest-dev libbenchmark-dev \
            fonts-wqy-microhei xvfb xauth x11-utils imagemagick \
            python3 python3-pil microsocks universal-ctags \
            libqt6sql6-sqlite libqt6sql6-psql postgresql libsystemd-dev prometheus libssl-dev openssl \
            clang-14 libclang-rt-14-dev llvm-14 lld \
            debhelper lintian desktop-file-utils appstream systemd man-db logrotate

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)

.PHONY: deps build build-play build-asan build-fuzz fuzz test play art sounds screens bench package format clean

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

build: deps
	cmake --preset release
	cmake --build build/release -j $(JOBS)

build-asan: deps
	cmake --preset asan
	cmake --build build/asan -j $(JOBS)

# libFuzzer targets (fuzz/): `make fuzz` runs each FUZZ_SECONDS in an optimised tree of their own;
# in the sanitizer tree each is also a test (Fuzz.<target>) that runs it a few seconds.
FUZZ_SECONDS ?= 60
build-fuzz: deps
	cmake --preset fuzz
	cmake --build build/fuzz -j $(JOBS) --target fuzzers

fuzz: build-fuzz
	tools/fuzz.sh build/fuzz $(FUZZ_SECONDS)

# Most tests wait on sockets, timers and child programs rather than use a processor, so more run at
# once than there are cores; the longest start first (tests/CMakeLists.txt).
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 3 )))
test: build-asan
	$(MAKE) --no-print-directory screens BUILD=build/asan
	ctest --test-dir build/asan --output-on-failure -j $(TEST_JOBS)

# Only what play runs (the `programs` target: the three programs, their modules and files).
build-play: deps
	cmake --preset release
	cmake --build build/release -j $(JOBS) --target programs

play: build-play
	tools/play.sh build/release

art: deps
	/usr/bin/python3 tools/gen_art.py resources

# The spoken chat phrases need Debian's espeak-ng; only regenerating them does (they are committed).
sounds:
	@$(MAKE) --no-print-directory deps PACKAGES="python3 espeak-ng"
	/usr/bin/python3 tools/gen_sounds.py common
	/usr/bin/python3 tools/gen_voices.py common

BUILD ?= build/release
screens:
	@if [ -x tools/screens.sh ]; then tools/screens.sh $(BUILD); else echo "no screens yet"; fi

# The rules benchmarks, the client under Xvfb (tools/bench_client.py: start-up, idle cost,
# memory, one hand; with and without a page) and the server under 100, 1,000 and 4,000 bots,
# 4,000 on a database file without and with its hand journal, 4,000 killed and restarted (the
# time until every seat is resumed), 4,000 again with its metrics scraped every second, the
# scaling step up to 20,000, and two servers on one database.
LOAD_CONNECTIONS ?= 100 1000 4000
LOAD_SECONDS ?= 30
# A hand takes some 40 s at --think 500 and every table starts together: measure after the first.
LOAD_WARMUP ?= 45
# Then two servers on one PostgreSQL (a cluster of its own in a temporary directory, stopped at
# the end), this many connections each (tools/bench_servers.py); empty leaves the step out.
SERVERS_CONNECTIONS ?= 4000
# The scaling step (tools/bench_scaling.py): CPU and memory per connection and the turn p99 at
# each count, and "superlinear" when CPU per connection grows more than 1.5x from the first to
# the last. 20,000 needs 20,064 open files per process: the load generator raises its limit
# (and so the server's) when the hard limit or the capability allows (README.md).
SCALING_CONNECTIONS ?= 1000 4000 10000 20000
bench: build
	@if [ -d build/release/bench ]; then for b in build/release/bench/bench_*; do $$b; done; fi
	/usr/bin/python3 tools/bench_client.py build/release --web
	@for n in $(LOAD_CONNECTIONS); do \
	  build/release/tools/loadgen/tolvane-loadgen --server-program build/release/server/tolvane-server \
	    --connections $$n --seconds $(LOAD_SECONDS) --warmup $(LOAD_WARMUP) --think 500 || exit 1; \
	done
	@echo "4,000 connections on a database file, without and with the hand journal:"
	build/release/tools/loadgen/tolvane-loadgen --server-program build/release/server/tolvane-server \
	  --connections 4000 --seconds $(LOAD_SECONDS) --warmup $(LOAD_WARMUP) --think 500 --files
	build/release/tools/loadgen/tolvane-loadgen --server-program build/release/server/tolvane-server \
	  --connections 4000 --seconds $(LOAD_SECONDS) --warmup $(LOAD_WARMUP) --think 500 --journal
	@echo "4,000 connections, the server killed (SIGKILL) and started again; the bots reconnect:"
	build/release/tools/loadgen/tolvane-loadgen --server-program build/release/server/tolvane-server \
	  --connections 4000 --warmup $(LOAD_WARMUP) --think 500 --crash
	@echo "4,000 connections again, the server's /metrics fetched every second:"
	build/release/tools/loadgen/tolvane-loadgen --server-program build/release/server/tolvane-server \
	  --connections 4000 --seconds $(LOAD_SECONDS) --warmup $(LOAD_WARMUP) --think 500 \
	  --scrape-every 1
	@if [ -n "$(SCALING_CONNECTIONS)" ]; then \
	  echo "Scaling:"; \
	  /usr/bin/python3 tools/bench_scaling.py build/release $(LOAD_SECONDS) $(LOAD_WARMUP) 500 \
	    $(SCALING_CONNECTIONS) || exit 1; \
	fi
	@if [ -n "$(SERVERS_CONNECTIONS)" ]; then \
	  echo "Two servers on one PostgreSQL, $(SERVERS_CONNECTIONS) connections each:"; \
	  /usr/bin/python3 tools/bench_servers.py build/release $(SERVERS_CONNECTIONS) \
	    $(LOAD_SECONDS) $(LOAD_WARMUP) || exit 1; \
	fi

# Debian packages (debian/) into build/packages/, built from a copy of the tree (tracked and
# new files) so that dpkg-buildpackage leaves the checkout alone; lintian fails it on an error.
# debhelper gives the build its own HOME, so ccache is told where the shared cache is.
PACKAGE_TREE := build/package-build/tolvane
package: deps
	rm -rf build/package-build build/packages
	mkdir -p $(PACKAGE_TREE) build/packages
	git ls-files -z --cached --others --exclude-standard | \
	  tar --null --files-from=- --ignore-failed-read -cf - | tar -xf - -C $(PACKAGE_TREE)
	cd $(PACKAGE_TREE) && CCACHE_DIR="$$(ccache -k cache_dir)" \
	  dpkg-buildpackage --build=binary --no-sign -j$(JOBS)
	mv build/package-build/*.deb build/package-build/*.changes build/package-build/*.buildinfo \
	  build/packages/
	lintian --fail-on error --info --display-info build/packages/*.changes

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
