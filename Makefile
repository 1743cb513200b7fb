# Thin wrapper over CMake: `make run` and `make test` are all a newcomer needs.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
ARM64_BUILD ?= build-arm64
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 30
CMAKE_FLAGS ?=
# `make install` puts the app under $(PREFIX), below $(DESTDIR) when that is set.
PREFIX     ?= /usr/local
DESTDIR    ?=
# A CI run (CI=true in the environment) turns every warning into an error.
ifeq ($(CI),true)
CMAKE_FLAGS += -DZIRK_WERROR=ON
endif

DEB_PACKAGES = build-essential cmake pkg-config clang \
	qt6-base-dev qt6-multimedia-dev libgl-dev libxkbcommon-dev \
	nlohmann-json3-dev libicu-dev libgtest-dev libgmock-dev libbenchmark-dev \
	fonts-dejavu-core fonts-droid-fallback qt6-translations-l10n \
	desktop-file-utils appstream lintian \
	weston qt6-wayland dbus-daemon

# The cross build for 64-bit ARM phones: Debian's cross compiler, the same libraries for
# arm64 beside the machine's own (multiarch), and the emulator that runs what it builds.
DEB_ARM64_PACKAGES = crossbuild-essential-arm64 qemu-user-static \
	qt6-base-dev:arm64 qt6-multimedia-dev:arm64 libgl-dev:arm64 libxkbcommon-dev:arm64 \
	libicu-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps deps-arm64 configure build build-arm64 run test test-asan test-arm64 install package package-arm64 bench fuzz assets screenshots clean

all: build

# The one place that installs packages.
deps:
	@missing=""; for p in $(DEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

# The other place that installs packages: what the arm64 build needs. The :arm64 libraries
# must be at the very version of the machine's own, so apt may bring those up to date too.
deps-arm64: deps
	@dpkg --print-foreign-architectures | grep -qx arm64 || $(SUDO) dpkg --add-architecture arm64; \
	missing=""; for p in $(DEB_ARM64_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: $(BUILD)/CMakeCache.txt

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the app and what it loads: the test programs are built by `make test`.
run: deps configure
	cmake --build $(BUILD) --target zirk-dedora -j $(JOBS)
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
	  echo "ZIRK Dedora needs a display: no DISPLAY or WAYLAND_DISPLAY is set (try QT_QPA_PLATFORM=offscreen to check it starts)."; \
	  exit 1; \
	fi
	$(BUILD)/app/zirk-dedora

test: build test-asan
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, $(BUILD)/zirk-dedora_<version>_<arch>.deb.
package: build
	cd $(BUILD) && cpack -G DEB

# The app, its sound module and the engine and storage test programs, cross-built for arm64
# (no sanitizers, no benchmarks, none of the Qt test programs). Installing and packaging take
# what is built instead of building everything first.
$(ARM64_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ARM64_BUILD) --toolchain $(CURDIR)/cmake/aarch64-linux-gnu.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON $(CMAKE_FLAGS)

build-arm64: deps-arm64 $(ARM64_BUILD)/CMakeCache.txt
	cmake --build $(ARM64_BUILD) --target zirk-dedora engine_and_storage_tests -j $(JOBS)

# $(ARM64_BUILD)/zirk-dedora_<version>_arm64.deb, with the files and fields of the amd64 one.
package-arm64: build-arm64
	cd $(ARM64_BUILD) && cpack -G DEB

# The arm64 programs under the user-mode emulator: the app's --version and first frame on
# the offscreen platform, the engine and storage tests, and the package's checks.
test-arm64: build-arm64
	cd $(ARM64_BUILD) && QT_QPA_PLATFORM=offscreen QEMU_LD_PREFIX=/ \
	  ctest --output-on-failure -j $(JOBS) -R '^(core_|storage_|app_emulated_|packaging_)'

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZIRK_SANITIZE=ON -DZIRK_BENCH=OFF -DZIRK_APP=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# In a folder of its own, so that build/ never has the benchmarks switched on. Every
# benchmark program runs (the folders beside them, such as bench_*_autogen, are skipped).
bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIRK_BENCH=ON -DZIRK_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@status=0; for b in $(BENCH_BUILD)/bench/bench_*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	  echo "== $$b"; QT_QPA_PLATFORM=offscreen $$b || status=1; \
	done; exit $$status

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIRK_FUZZ=ON -DZIRK_BENCH=OFF -DZIRK_TESTS=OFF -DZIRK_APP=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@# The targets run side by side, each for FUZZ_SECONDS, each into a log of its own.
	@pids=""; for f in $(FUZZ_BUILD)/fuzz/fuzz_*; do [ -x "$$f" ] || continue; n=$$(basename $$f); \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$n; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 -print_final_stats=1 \
	    $(FUZZ_BUILD)/corpus/$$n fuzz/corpus/$$n > $(FUZZ_BUILD)/$$n.log 2>&1 & pids="$$pids $$!:$$n"; \
	done; \
	status=0; for p in $$pids; do n=$${p#*:}; \
	  if wait $${p%%:*}; then echo "== $$n: $(FUZZ_SECONDS) s, nothing found ($$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' $(FUZZ_BUILD)/$$n.log | grep -o '[0-9]*$$') runs)"; \
	  else echo "== $$n FAILED:"; cat $(FUZZ_BUILD)/$$n.log; status=1; fi; \
	done; exit $$status

assets: deps configure
	cmake --build $(BUILD) --target zirk-assetgen -j $(JOBS)
	QT_QPA_PLATFORM=offscreen $(BUILD)/tools/zirk-assetgen assets $(BUILD)/assets-preview.png

screenshots: build
	QT_QPA_PLATFORM=offscreen $(BUILD)/tools/zirk-screenshots $(BUILD)/screenshots

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(ARM64_BUILD)
