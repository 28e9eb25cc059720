# Lowmancer: `make demo` and `make test` set up everything on a fresh Debian 12 machine.

BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)

.PHONY: all bootstrap configure build test demo install clean format

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure --timeout 900

install: build
	@scripts/install-plugins $(BUILD_DIR)

demo: install
	@scripts/demo $(BUILD_DIR)

format:
	@find source toolkit tests tools cmake \( -name '*.h' -o -name '*.cpp' \) -print | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR)
