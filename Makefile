# Thin front door over CMake; the real build lives in CMakeLists.txt.
BUILD := build

.PHONY: all run test screenshot clean deps test-deps configure build

all: build

deps:
	scripts/install-deps

test-deps:
	scripts/install-deps --test

configure:
	cmake -S . -B $(BUILD) -G Ninja

build: configure
	cmake --build $(BUILD)

run: deps
	$(MAKE) --no-print-directory build
	./$(BUILD)/pictoday

test: test-deps
	$(MAKE) --no-print-directory build
	ctest --test-dir $(BUILD) --output-on-failure -j$$(nproc)

screenshot: test-deps
	$(MAKE) --no-print-directory build
	scripts/screenshot

clean:
	rm -rf $(BUILD)
