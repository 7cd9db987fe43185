# Builds for arm64 on a Debian system of another architecture that has the
# cross compiler (crossbuild-essential-arm64) and the game's -dev packages for
# arm64 (dpkg --add-architecture arm64), as tools/arm64-system makes one.
# Debian's multiarch keeps arm64's libraries in their own folders of the one
# root, so no sysroot is needed: only the compilers and pkg-config's search
# path are arm64's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# pkg-config looks only among arm64's .pc files, and those of no architecture.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# The package's architecture as Debian names it.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
