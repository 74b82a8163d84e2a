# xxHash, for XXH128 (XXH3 with a 128-bit result): the system's libxxhash
# (Debian: libxxhash-dev), found through pkg-config.
#
# On x86-64, Debian's library carries xxHash's run-time dispatch
# (xxh_x86dispatch), whose entries run the widest vector unit the processor
# offers (SSE2, AVX2 or AVX-512); its plain entries run the SSE2 code they
# were compiled with. When the library has the dispatch entries, the
# definition SUMCROW_XXH_DISPATCH tells the engine to use them.
#
# Gives the target sumcrow_xxhash (link it).

include_guard(GLOBAL)

find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(SUMCROW_SYSTEM_XXHASH QUIET IMPORTED_TARGET GLOBAL libxxhash>=0.8)
endif()
if(NOT SUMCROW_SYSTEM_XXHASH_FOUND)
  message(FATAL_ERROR
    "xxHash 0.8 or later not found (pkg-config libxxhash): it computes XXH128. "
    "On Debian install the package libxxhash-dev (scripts/setup.sh does).")
endif()

add_library(sumcrow_xxhash INTERFACE)
target_link_libraries(sumcrow_xxhash INTERFACE PkgConfig::SUMCROW_SYSTEM_XXHASH)

include(CheckSymbolExists)
include(CMakePushCheckState)
cmake_push_check_state(RESET)
set(CMAKE_REQUIRED_LIBRARIES PkgConfig::SUMCROW_SYSTEM_XXHASH)
set(CMAKE_REQUIRED_QUIET ON)
check_symbol_exists(XXH3_128bits_update_dispatch "xxh_x86dispatch.h" SUMCROW_XXH_HAS_DISPATCH)
cmake_pop_check_state()
if(SUMCROW_XXH_HAS_DISPATCH)
  target_compile_definitions(sumcrow_xxhash INTERFACE SUMCROW_XXH_DISPATCH=1)
  message(STATUS "XXH128: libxxhash ${SUMCROW_SYSTEM_XXHASH_VERSION}, with its run-time dispatch")
else()
  message(STATUS "XXH128: libxxhash ${SUMCROW_SYSTEM_XXHASH_VERSION}, without a run-time dispatch")
endif()
