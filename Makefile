# Orvane: one entry point for setting up, building and testing.
#   make test   install missing Debian packages (as root), configure, build, run the tests
#   make build  configure and build only
#   make bench  build and run the benchmarks once
#   make run    build, then start the application; FOLDER=<path> opens that folder as a roll
# BUILD_TYPE=Debug|Release|RelWithDebInfo, SANITIZE=ON for ASan+UBSan.

BUILD_TYPE ?= RelWithDebInfo
SANITIZE   ?= OFF
BUILD_DIR  ?= build/$(BUILD_TYPE)$(if $(filter ON,$(SANITIZE)),-san,)
JOBS       ?= $(shell nproc)
PACKAGES   := $(shell sed -e 's/\#.*//' deps/debian-packages.txt)

export CCACHE_DIR ?= $(CURDIR)/.ccache
export CCACHE_BASEDIR := $(CURDIR)
# Compilations that read a precompiled header stay cacheable.
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

.PHONY: all deps configure build test bench run clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	  done); \
	if [ -z "$$missing" ]; then exit 0; fi; \
	if [ "$$(id -u)" = 0 ]; then \
	  echo "Installing: $$missing"; \
	  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	else \
	  echo "Missing Debian packages. Run as root:"; \
	  echo "  apt-get update && apt-get install -y --no-install-recommends" $$missing; \
	  exit 1; \
	fi

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja \
	  -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DORVANE_SANITIZE=$(SANITIZE) \
	  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/*_bench; do [ -x "$$b" ] && "$$b" --benchmark_min_time=0.01 || true; done

run: build
	"$(BUILD_DIR)/app/orvane" $(if $(FOLDER),"$(FOLDER)",)

clean:
	rm -rf build
