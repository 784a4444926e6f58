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

# The core and the Win32 back ends, cross-built with MinGW-w64 and tested under Wine.
WINDOWS_BUILD := build-windows

.PHONY: test-windows windows-deps clean-windows

windows-deps:
	scripts/install-deps --windows

test-windows: windows-deps
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DPICTODAY_GUI=OFF
	cmake --build $(WINDOWS_BUILD)
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j$$(nproc)

clean: clean-windows

clean-windows:
	rm -rf $(WINDOWS_BUILD)
