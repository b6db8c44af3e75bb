# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's hardening for the optimised builds (the package's): the flags that
# `DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags` gives on Debian 12,
# written out here so that a build without dpkg-dev gets them too:
#   stack protector   -fstack-protector-strong
#   fortify           -D_FORTIFY_SOURCE=2 (needs optimisation: not in Debug)
#   format checks     -Wformat -Werror=format-security
#   relro, bind now   -Wl,-z,relro -Wl,-z,now
#   PIE               position-independent executables
# Flags given by the builder (CXXFLAGS, LDFLAGS, as Debian's own tools pass
# them) come first and stay; a _FORTIFY_SOURCE level given there is kept.
# The sanitized test build and the fuzzing build are left as they are: their
# checks overlap (fortified calls would bypass the sanitizers' own), and
# fortification needs the optimiser. PQ_HARDENED says whether it applies.
option(PQ_HARDENING "Harden optimised builds as Debian does" ON)

set(PQ_HARDENED OFF)
if(PQ_HARDENING AND NOT SANITIZE AND NOT BUILD_FUZZERS AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  set(PQ_HARDENED ON)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  if(NOT "${CMAKE_CXX_FLAGS} ${CMAKE_C_FLAGS}" MATCHES "_FORTIFY_SOURCE")
    add_compile_definitions(_FORTIFY_SOURCE=2)
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
