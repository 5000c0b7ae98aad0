# Two commands set everything up on a fresh Debian 12 machine:
#   make run   install what is missing, build what a run needs, run main on its default example
#   make test  install what is missing, build everything, run every test
# JOBS compile jobs run at once (default: every core), e.g. make test JOBS=2.
BUILD ?= build
JOBS ?= $(shell nproc)
# Warnings stay warnings in a user's build; CI (.ci/run) makes them errors.
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELOSTRA_WERROR=OFF

.PHONY: setup configure build build-run run test bench fuzz clean

setup:
	bash scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

# Everything: the engine, main, the Python module, the test programs and modules.
build: configure
	cmake --build $(BUILD) -j$(JOBS)

# What a run needs and no test program: the engine, main and the Python module.
build-run: configure
	cmake --build $(BUILD) -j$(JOBS) --target main Velostra

# main's default example is ThermalExample/ring relative to where it starts.
run: build-run
	cd "$(CURDIR)" && "$(abspath $(BUILD))/main"
	@echo "Results and the logs \"check\" and \"output\" are in ThermalExample/ring."

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

bench: configure
	cmake --build $(BUILD) -j$(JOBS) --target $$(ls bench/*_bench.cpp 2>/dev/null | xargs -rn1 basename | sed 's/\.cpp$$//')

# libFuzzer targets under clang in their own build tree (build-fuzz/fuzz/);
# the README's developer section says how to run them.
FUZZ_BUILD ?= build-fuzz
fuzz:
	VELOSTRA_FUZZ=1 bash scripts/setup.sh
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DVELOSTRA_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz

clean:
	rm -rf $(BUILD)
