# The two commands a player or developer needs: `make run` and `make test`.
# Each installs the Debian packages it is missing (through sudo when not
# root), configures, builds, and then plays or tests.

BUILD := build
# The same sources built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZED_BUILD := build-asan
JOBS := $(shell nproc 2>/dev/null || echo 2)

# The Debian release, for the few packages whose names differ between
# releases: a list names such a package as $(call by_release,<name on
# Debian 12>,<name on Debian 13 and later>), e.g. freerdp2-x11 and freerdp3-x11.
DEBIAN_CODENAME := $(shell . /etc/os-release 2>/dev/null && echo $$VERSION_CODENAME)
by_release = $(if $(filter bookworm,$(DEBIAN_CODENAME)),$(1),$(2))

# libdecor's plugin draws the window's title bar and border on a Wayland
# desktop that leaves them to the program, as weston does. libwayland-dev:
# the game hands its frames to a Wayland compositor itself, and libdrm-dev:
# to the card on the console. Xlib names the window's desktop entry on X11;
# rsvg-convert and pngtopam (in netpbm) draw the window's icon from the
# desktop's when the game is built.
RUN_PACKAGES := cmake make g++ pkg-config libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev \
	libfontconfig-dev fonts-liberation fonts-dejavu-core libdecor-0-plugin-1-cairo libwayland-dev \
	libdrm-dev libx11-dev librsvg2-bin netpbm
# On Wayland SDL presents through OpenGL over EGL, here Mesa's software
# rasteriser: libsdl2-dev brings these in today, named so that the tests do
# not depend on what its headers happen to need.
TEST_PACKAGES := $(RUN_PACKAGES) googletest libgtest-dev libbenchmark-dev python3 \
	xvfb xdotool x11-utils openbox imagemagick desktop-file-utils appstream dpkg-dev file \
	weston xwayland libegl1 libgl1 libgl1-mesa-dri
# ss, which shows what waits unread in the game's socket when its compositor
# is killed.
TEST_PACKAGES += iproute2
# The keyboard-layout tests: weston's RDP back end with xfreerdp as its client
# (FreeRDP 2's on Debian 12, FreeRDP 3's from Debian 13 on, where FreeRDP 2 is
# gone), keys pressed through XTest (python3-xlib, which also reads the
# window's properties), TLS keys made by openssl, and unshare and mount for
# weston's own /tmp.
TEST_PACKAGES += $(call by_release,freerdp2-x11,freerdp3-x11) python3-xlib \
	openssl util-linux mount
# Cage, the kiosk compositor of arcade cabinets and single-game machines, for
# the Wayland test that plays the game under it.
TEST_PACKAGES += cage
# What judges the package: lintian, hardening-check (in devscripts), the manual
# page's two linters and the parser of its copyright file.
TEST_PACKAGES += lintian devscripts mandoc groff-base python3-debian
# The sound servers the sound tests start (PipeWire with its session manager
# and PulseAudio service, a session bus for them, and the PulseAudio daemon),
# and parec and pactl to record from them and ask them.
TEST_PACKAGES += pipewire wireplumber pipewire-pulse pulseaudio pulseaudio-utils dbus-daemon
# The console test: a QEMU guest (TCG, no KVM needed) of this release, made by
# tools/console-guest with debootstrap and mkfs.ext4 (e2fsprogs), and the
# simplest client beside the game, built on libdrm as the game is.
# CONSOLE_TEST=no leaves the test and its packages out, as tools/debian-check
# does in its chroots.
CONSOLE_TEST := yes
console_test = $(if $(filter no,$(CONSOLE_TEST)),$(2),$(1))
TEST_PACKAGES += $(call console_test,qemu-system-x86 debootstrap e2fsprogs)
# The arm64 tests: the unit tests built for arm64 and run under
# qemu-user-static, and the arm64 package installed and played in an arm64
# Debian 12 system; both systems made by tools/arm64-system with debootstrap.
# ARM64_TEST=no leaves them and their packages out, as tools/debian-check does
# in its chroots. They are made and checked on Debian 12, the release of
# Raspberry Pi OS: elsewhere they are left out unless ARM64_TEST=yes.
ARM64_TEST := $(call by_release,yes,no)
arm64_test = $(if $(filter no,$(ARM64_TEST)),$(2),$(1))
ARM64_PACKAGES := debootstrap qemu-user-static binfmt-support
TEST_PACKAGES += $(call arm64_test,$(ARM64_PACKAGES))
# The arm64 build of the tests, made in the build system as the tree's owner.
ARM64_BUILD := build-arm64
IN_ARM64_BUILD := $(SUDO) tools/arm64-system run build --bind . --as $$(stat -c %u:%g .) --
# The Windows build (make windows): mingw-w64's cross compiler with the posix
# thread model, its binutils (windres for the icon and version, objdump for
# the tests) and tools, icoutils' icotool for the icon; dpkg-dev unpacks
# Debian's sources of the libraries, which tools/windows-libraries builds;
# the zip carries fonts-liberation's Liberation Sans. Its tests run it under
# Wine. WINDOWS_TEST=no leaves the build, its packages and its tests out of
# `make test`, as tools/debian-check does in its chroots: the zip is made on
# Debian 12, from its sources, and elsewhere left out unless WINDOWS_TEST=yes.
WINDOWS_TEST := $(call by_release,yes,no)
windows_test = $(if $(filter no,$(WINDOWS_TEST)),$(2),$(1))
WINDOWS_PACKAGES := cmake make python3 librsvg2-bin netpbm fonts-liberation dpkg-dev xz-utils \
	g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools icoutils
TEST_PACKAGES += $(call windows_test,$(WINDOWS_PACKAGES) wine wine64)
WINDOWS_BUILD := build-windows
VERSION := $(shell sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' CHANGELOG)
WINDOWS_ZIP := murkhollow-$(VERSION)-windows-x86_64.zip
# The browser build (make web): Debian's Emscripten (emcc and emcmake, with
# its clang, lld, binaryen and node) builds the game and the static libraries
# that tools/web-libraries makes from Debian's sources as for Windows, which
# dpkg-dev and xz-utils unpack; rsvg-convert and pngtopam draw the icon the
# build embeds; the page's file system carries fonts-liberation's Liberation
# Sans. Its tests play it in
# Debian's Chromium and Firefox, headless, driven through their own
# protocols from Python (python3-websocket), and in WebKitGTK's MiniBrowser,
# Safari's engine, on a private Xvfb through WebKitWebDriver
# (webkit2gtk-driver), with a private PulseAudio server for its sound. WEB_TEST=no leaves the build, its packages and its
# tests out of `make test`, as tools/debian-check does in its chroots: like
# the Windows zip it is made on Debian 12, and elsewhere left out unless
# WEB_TEST=yes.
WEB_TEST := $(call by_release,yes,no)
web_test = $(if $(filter no,$(WEB_TEST)),$(2),$(1))
WEB_PACKAGES := emscripten cmake make python3 librsvg2-bin netpbm fonts-liberation dpkg-dev \
	xz-utils
TEST_PACKAGES += $(call web_test,$(WEB_PACKAGES) chromium firefox-esr python3-websocket \
	webkit2gtk-driver pulseaudio pulseaudio-utils)
WEB_BUILD := build-web
WEB_ZIP := murkhollow-$(VERSION)-web.zip
# emcc optimises through Debian's Node.js modules, which another Node.js
# first on the PATH does not find by itself.
WEB_ENV := NODE_PATH=/usr/share/nodejs
# dpkg-buildflags gives the package build its flags; dpkg-shlibdeps (both in
# dpkg-dev) and file find the package's library dependencies.
# The package's AppStream metadata takes the form that this release's
# appstreamcli asks for (see packaging/install.cmake).
PACKAGE_PACKAGES := $(RUN_PACKAGES) dpkg-dev file appstream
# Where packaging/build-package builds.
PACKAGE_BUILD := build-package

SUDO := $(if $(filter 0,$(shell id -u)),,sudo)

# How long apt waits for another apt to finish, as unattended upgrades often
# run on a fresh machine's first minutes.
APT_LOCK_SECONDS := 600

# Installs whichever of the listed packages are not installed yet. apt-get
# install waits for the lock itself; apt-get update does not (apt 2.6 and 3.0
# alike), and is tried again while another holds the package lists' lock.
define install_missing
	@missing=$$(for p in $(1); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing Debian packages:" $$missing; \
	  deadline=$$(( $$(date +%s) + $(APT_LOCK_SECONDS) )); \
	  until said=$$($(SUDO) apt-get update -qq 2>&1); do \
	    if ! echo "$$said" | grep -q 'Could not get lock' || [ $$(date +%s) -ge $$deadline ]; then \
	      echo "$$said" >&2; exit 1; \
	    fi; \
	    [ -n "$$waiting" ] || echo "Waiting for another apt to finish"; waiting=1; sleep 5; \
	  done; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
	    -o DPkg::Lock::Timeout=$(APT_LOCK_SECONDS) $$missing; \
	fi
endef

.PHONY: run test build package windows windows-zip web web-zip web-serve deps-run deps-test \
	deps-package deps-arm64 deps-windows deps-web clean

run: deps-run
	cmake -S . -B $(BUILD) -DMURK_BUILD_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ./murkhollow

test: deps-test
	cmake -S . -B $(BUILD) -DMURK_BUILD_TESTS=ON -DMURK_CONSOLE_TEST=$(call console_test,ON,OFF) \
	  -DMURK_ARM64_TEST=$(call arm64_test,ON,OFF) -DMURK_ARM64_BUILD=$(CURDIR)/$(ARM64_BUILD) \
	  -DMURK_WINDOWS_ZIP="$(call windows_test,$(CURDIR)/$(WINDOWS_ZIP))" \
	  -DMURK_WEB_ZIP="$(call web_test,$(CURDIR)/$(WEB_ZIP))"
	cmake --build $(BUILD) -j $(JOBS)
	$(call console_test,$(SUDO) tools/console-guest $(BUILD)/murkhollow $(BUILD)/dumb-flip)
	$(call windows_test,$(MAKE) --no-print-directory windows-zip)
	$(call web_test,$(MAKE) --no-print-directory web-zip)
	$(call arm64_test,$(SUDO) tools/arm64-system make build target)
	$(call arm64_test,$(IN_ARM64_BUILD) cmake -S . -B $(ARM64_BUILD) \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DMURK_BUILD_TESTS=ON -DMURK_CONSOLE_TEST=OFF)
	$(call arm64_test,$(IN_ARM64_BUILD) cmake --build $(ARM64_BUILD) -j $(JOBS))
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	cmake -S . -B $(SANITIZED_BUILD) -DMURK_BUILD_TESTS=ON -DMURK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
	  -DMURK_CONSOLE_TEST=OFF
	cmake --build $(SANITIZED_BUILD) -j 2
	# Timing tests say nothing under the sanitizers' slowdown.
	ctest --test-dir $(SANITIZED_BUILD) --output-on-failure -j 2 -LE 'e2e|install' -E '^FrameClock\.'
	ctest --test-dir $(SANITIZED_BUILD) --output-on-failure -L sanitized

build: deps-run
	cmake -S . -B $(BUILD) -DMURK_BUILD_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)

# The game alone, built with Debian's hardening flags and packaged as
# murkhollow_<version>_<arch>.deb in this folder, the same bytes for every
# build of one commit. ARCH=arm64 builds it for arm64, in the build system
# that tools/arm64-system makes.
ARCH :=
package: $(if $(ARCH),deps-arm64,deps-package)
	$(if $(ARCH),$(SUDO) tools/arm64-system make build)
	$(if $(ARCH),$(SUDO) env DEB_HOST_ARCH=$(ARCH)) CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) packaging/build-package . .

# The game for 64-bit Windows, cross-built here with the libraries it needs,
# from Debian's own sources, and packed as murkhollow-<version>-windows-x86_64.zip
# in this folder, the same bytes for every build of one commit.
windows: deps-windows windows-zip

windows-zip:
	@libraries=$$(tools/windows-libraries) && \
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DMURK_WINDOWS_LIBRARIES="$$libraries" -DCMAKE_BUILD_TYPE=Release -DMURK_BUILD_TESTS=OFF && \
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) && \
	epoch=$$(git log -1 --format=%ct 2>/dev/null || dpkg-parsechangelog -l CHANGELOG -S Timestamp) && \
	SOURCE_DATE_EPOCH=$$epoch tools/windows-zip $(WINDOWS_BUILD) "$$libraries" $(VERSION) $(WINDOWS_ZIP)

# The game for the browser, built here with Debian's emscripten and the
# libraries it needs, from Debian's own sources, and packed as
# murkhollow-<version>-web.zip in this folder, the same bytes for every build
# of one commit: index.html at its top, for any static web server or game
# site. `make web-serve` serves it on 127.0.0.1 and prints the address.
web: deps-web web-zip

web-zip:
	@libraries=$$(tools/web-libraries) && \
	$(WEB_ENV) cmake -S . -B $(WEB_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-emscripten.cmake \
	  -DMURK_WEB_LIBRARIES="$$libraries" -DCMAKE_BUILD_TYPE=Release -DMURK_BUILD_TESTS=OFF && \
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) && \
	epoch=$$(git log -1 --format=%ct 2>/dev/null || dpkg-parsechangelog -l CHANGELOG -S Timestamp) && \
	SOURCE_DATE_EPOCH=$$epoch tools/web-zip $(WEB_BUILD) "$$libraries" $(VERSION) $(WEB_ZIP)

web-serve: web
	tools/web-serve $(WEB_ZIP)

deps-windows:
	$(call install_missing,$(WINDOWS_PACKAGES))

deps-web:
	$(call install_missing,$(WEB_PACKAGES))

deps-run:
	$(call install_missing,$(RUN_PACKAGES))

deps-test:
	$(call install_missing,$(TEST_PACKAGES))

deps-package:
	$(call install_missing,$(PACKAGE_PACKAGES))

deps-arm64:
	$(call install_missing,$(ARM64_PACKAGES))

clean:
	rm -rf $(BUILD) $(SANITIZED_BUILD) $(PACKAGE_BUILD) $(PACKAGE_BUILD)-arm64 $(ARM64_BUILD) \
	  $(WINDOWS_BUILD) $(WEB_BUILD)
