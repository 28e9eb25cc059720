# Lowmancer: `make demo` and `make test` set up everything on a fresh Debian 12 machine.

BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)

# What `make demo` shows and `make install` installs; `make test` builds everything else as well.
DEMO_TARGETS = Lowmancer_VST3 Lowmancer_VST Lowmancer_LV2 Lowmancer_Standalone lowmancer-render lowmancer-snapshot

.PHONY: all bootstrap configure build build-demo test demo install uninstall package windows clean format

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS)

build-demo: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS) --target $(DEMO_TARGETS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure --timeout 900 || { $(CURDIR)/scripts/failed-tests . ; exit 1; }

install: build-demo
	@scripts/install-plugins $(BUILD_DIR)

uninstall:
	@scripts/install-plugins --uninstall

package: build-demo
	@scripts/package $(BUILD_DIR)

# The Windows builds (MinGW-w64), the installer and the zip: build/Lowmancer-<version>-windows-*.
windows: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS) --target lowmancer_windows

demo: install
	@scripts/demo $(BUILD_DIR)

format:
	@find source toolkit tests tools cmake \( -name '*.h' -o -name '*.cpp' \) -print | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR)
