# Where the cross builds' libraries are (scripts/cross_deps.sh installs them
# there): static libraries, headers and pkg-config files. pkg-config looks
# there alone, so that no Linux library is ever taken for a target one.
set(GREETCARD_DEPS_PREFIX "${CMAKE_BINARY_DIR}/deps" CACHE PATH "Prefix of the libraries built for this target")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GREETCARD_DEPS_PREFIX)
list(APPEND CMAKE_PREFIX_PATH "${GREETCARD_DEPS_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${GREETCARD_DEPS_PREFIX}/lib/pkgconfig:${GREETCARD_DEPS_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
