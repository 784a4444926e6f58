# Thin front door over CMake; the real build lives in CMakeLists.txt.
BUILD := build
# make test asks for the tests (their packages are then required); make run
# builds only the program and its help, so it needs none of them.
CONFIGURE_FLAGS :=
TARGETS :=
# Warnings in the project's own code stop the build where this is ON, as
# .ci/run sets it (cmake/Werror.cmake).
PICTODAY_WERROR ?= OFF

.PHONY: all run test screenshot clean deps test-deps configure build

all: build

deps:
	scripts/install-deps

test-deps:
	scripts/install-deps --test

configure:
	cmake -S . -B $(BUILD) -G Ninja -DPICTODAY_WERROR=$(PICTODAY_WERROR) $(CONFIGURE_FLAGS)

build: configure
	cmake --build $(BUILD) $(if $(TARGETS),--target $(TARGETS))

run: deps
	$(MAKE) --no-print-directory build TARGETS="pictoday pictoday_help"
	./$(BUILD)/pictoday

test: test-deps
	$(MAKE) --no-print-directory build CONFIGURE_FLAGS=-DPICTODAY_TESTS=ON
	ctest --test-dir $(BUILD) --output-on-failure -j$$(nproc) -LE desktops

# The wallpaper back ends against the real desktops Debian packages.
.PHONY: test-desktops
test-desktops: test-deps
	scripts/install-deps --desktops
	$(MAKE) --no-print-directory build CONFIGURE_FLAGS=-DPICTODAY_TESTS=ON
	ctest --test-dir $(BUILD) --output-on-failure -j$$(nproc) -L desktops

# docs/screenshot.png, which the docs_screenshot test compares with the window.
screenshot: test-deps
	$(MAKE) --no-print-directory build TARGETS=pictoday
	scripts/screenshot

clean:
	rm -rf $(BUILD)

# The whole program cross-built with MinGW-w64 against Qt built from Debian's
# source (scripts/build-qt-mingw, cached under ~/.cache/pictoday/qt-mingw),
# tested under Wine; the zip a Windows user unpacks.
WINDOWS_BUILD := build-windows

.PHONY: test-windows windows-deps configure-windows build-windows package-windows \
  screenshot-windows clean-windows

windows-deps:
	scripts/install-deps --windows

configure-windows: windows-deps
	qt=$$(scripts/build-qt-mingw x86_64-w64-mingw32) && \
	PICTODAY_QT_PREFIX=$$qt cmake --preset windows -B $(WINDOWS_BUILD) -DPICTODAY_WERROR=$(PICTODAY_WERROR)

build-windows: configure-windows
	cmake --build $(WINDOWS_BUILD)

test-windows: build-windows
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j$$(nproc)

package-windows: build-windows
	cmake --build $(WINDOWS_BUILD) --target package_zip
	@ls $(WINDOWS_BUILD)/pictoday-*-win64.zip

screenshot-windows: build-windows
	scripts/screenshot-windows

# 32-bit: the same for i686-w64-mingw32, its tests under 32-bit Wine in a
# Debian root of their own (scripts/build-wine32-root, cached under
# ~/.cache/pictoday/wine32-root; entered through tests/windows/chroot-run,
# as root), since wine32 needs the i386 architecture the host lacks.
WINDOWS32_BUILD := build-windows32

.PHONY: test-windows32 configure-windows32 build-windows32 package-windows32

configure-windows32:
	scripts/install-deps --windows32
	qt=$$(scripts/build-qt-mingw i686-w64-mingw32) && \
	PICTODAY_QT_PREFIX=$$qt cmake --preset windows32 -B $(WINDOWS32_BUILD) -DPICTODAY_WERROR=$(PICTODAY_WERROR)

# The tests are listed at build time, by running them in the root.
build-windows32: configure-windows32
	scripts/build-wine32-root >/dev/null
	cmake --build $(WINDOWS32_BUILD)

test-windows32: build-windows32
	ctest --test-dir $(WINDOWS32_BUILD) --output-on-failure -j$$(nproc)

# The zip alone needs no root.
package-windows32: configure-windows32
	cmake --build $(WINDOWS32_BUILD) --target package_zip
	@ls $(WINDOWS32_BUILD)/pictoday-*-win32.zip

clean: clean-windows

clean-windows:
	rm -rf $(WINDOWS_BUILD) $(WINDOWS32_BUILD)

# The whole ctest suite built with AddressSanitizer and UBSan (the flags are
# the asan preset's, CMakePresets.json); leak reports from third-party
# libraries are listed in scripts/lsan.supp. The build runs the tests to
# list them, so it needs the sanitizers' settings as the tests do.
ASAN_BUILD := build-asan
ASAN_ENV := ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# libFuzzer targets (fuzz/run), each for FUZZ_SECONDS.
FUZZ_SECONDS ?= 30

.PHONY: test-asan fuzz bench clean-asan clean-fuzz

test-asan: test-deps
	cmake --preset asan -B $(ASAN_BUILD) -DPICTODAY_WERROR=$(PICTODAY_WERROR)
	$(ASAN_ENV) cmake --build $(ASAN_BUILD)
	$(ASAN_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$$(nproc) -LE desktops

fuzz:
	scripts/install-deps --fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) PICTODAY_WERROR=$(PICTODAY_WERROR) fuzz/run

# Start-up, idle and engine figures beside their peers; not part of test or CI.
bench:
	scripts/install-deps --bench
	$(MAKE) --no-print-directory build
	bench/measure/run $(BUILD)

clean: clean-asan clean-fuzz

clean-asan:
	rm -rf $(ASAN_BUILD)

clean-fuzz:
	rm -rf build-fuzz
