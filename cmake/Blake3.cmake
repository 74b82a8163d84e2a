# BLAKE3, from the official C implementation, never from a copy in our tree.
#
# Where the system has a BLAKE3 library (pkg-config libblake3), it is linked.
# Otherwise the C sources that a system package installs are built here as a
# static library of our own build: on Debian 12 the package librust-blake3-dev
# puts them in /usr/share/cargo/registry/blake3-<version>/c. Their own run-time
# dispatch picks SSE2, SSE4.1, AVX2 or AVX-512 by what the processor offers;
# each of those paths is compiled with its own instruction set (the assembly
# files on x86-64 systems other than Windows, the intrinsics files with their
# -m flags elsewhere), and the rest of the library for the baseline.
#
# Gives the target sumcrow_blake3 (link it), and, when the sources are built
# here, the function sumcrow_blake3_library(NAME DEFINITIONS...) that builds
# them once more with extra definitions (the tests use it) and the variable
# SUMCROW_BLAKE3_SOURCE_DIR.
# Set SUMCROW_BLAKE3_SOURCE_DIR to a folder holding blake3.h and blake3.c to
# build other sources than the ones found.
#
# A folder that builds the sources again includes this file itself: the
# assembler is enabled per folder.

if(NOT TARGET sumcrow_blake3)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(SUMCROW_SYSTEM_BLAKE3 QUIET IMPORTED_TARGET GLOBAL libblake3)
  endif()
endif()

if(TARGET sumcrow_blake3 AND NOT SUMCROW_BLAKE3_SOURCE_DIR)
  return()
endif()
if(SUMCROW_SYSTEM_BLAKE3_FOUND AND NOT SUMCROW_BLAKE3_SOURCE_DIR)
  add_library(sumcrow_blake3 INTERFACE)
  target_link_libraries(sumcrow_blake3 INTERFACE PkgConfig::SUMCROW_SYSTEM_BLAKE3)
  message(STATUS "BLAKE3: the system library, version ${SUMCROW_SYSTEM_BLAKE3_VERSION}")
  return()
endif()

if(NOT SUMCROW_BLAKE3_SOURCE_DIR)
  file(GLOB blake3_candidates LIST_DIRECTORIES true /usr/share/cargo/registry/blake3-1.*/c)
  list(SORT blake3_candidates COMPARE NATURAL ORDER DESCENDING)
  foreach(candidate ${blake3_candidates})
    if(EXISTS ${candidate}/blake3.h AND EXISTS ${candidate}/blake3.c)
      set(SUMCROW_BLAKE3_SOURCE_DIR ${candidate})
      break()
    endif()
  endforeach()
endif()
if(NOT SUMCROW_BLAKE3_SOURCE_DIR OR NOT EXISTS ${SUMCROW_BLAKE3_SOURCE_DIR}/blake3.h)
  message(FATAL_ERROR
    "BLAKE3 not found: there is no system library (pkg-config libblake3) and no "
    "official C sources. On Debian 12 install the package librust-blake3-dev "
    "(scripts/setup.sh does), which puts them in "
    "/usr/share/cargo/registry/blake3-<version>/c, or set SUMCROW_BLAKE3_SOURCE_DIR "
    "to a folder holding blake3.h and blake3.c.")
endif()
set(SUMCROW_BLAKE3_SOURCE_DIR ${SUMCROW_BLAKE3_SOURCE_DIR} CACHE PATH
    "Folder of the official BLAKE3 C sources, built when the system has no BLAKE3 library")
if(NOT TARGET sumcrow_blake3)
  file(STRINGS ${SUMCROW_BLAKE3_SOURCE_DIR}/blake3.h blake3_version REGEX "define BLAKE3_VERSION_STRING")
  string(REGEX REPLACE ".*\"(.*)\".*" "\\1" blake3_version "${blake3_version}")
  message(STATUS "BLAKE3: building the C sources of version ${blake3_version} in ${SUMCROW_BLAKE3_SOURCE_DIR}")
endif()

enable_language(C)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(blake3_cpu x86_64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(blake3_cpu aarch64)
else()
  set(blake3_cpu other)
endif()
set(SUMCROW_BLAKE3_CPU ${blake3_cpu} CACHE INTERNAL "")
if(blake3_cpu STREQUAL x86_64 AND NOT WIN32)
  enable_language(ASM)
endif()

# The library under NAME, from the sources found, with DEFINITIONS added.
function(sumcrow_blake3_library name)
  set(dir ${SUMCROW_BLAKE3_SOURCE_DIR})
  set(sources ${dir}/blake3.c ${dir}/blake3_dispatch.c ${dir}/blake3_portable.c)
  set(definitions ${ARGN})
  if(SUMCROW_BLAKE3_CPU STREQUAL x86_64 AND NOT WIN32)
    list(APPEND sources ${dir}/blake3_sse2_x86-64_unix.S ${dir}/blake3_sse41_x86-64_unix.S
                        ${dir}/blake3_avx2_x86-64_unix.S ${dir}/blake3_avx512_x86-64_unix.S)
  elseif(SUMCROW_BLAKE3_CPU STREQUAL x86_64)
    list(APPEND sources ${dir}/blake3_sse2.c ${dir}/blake3_sse41.c ${dir}/blake3_avx2.c ${dir}/blake3_avx512.c)
    if(MSVC)
      set_source_files_properties(${dir}/blake3_avx2.c PROPERTIES COMPILE_OPTIONS /arch:AVX2)
      set_source_files_properties(${dir}/blake3_avx512.c PROPERTIES COMPILE_OPTIONS /arch:AVX512)
    else()
      set_source_files_properties(${dir}/blake3_sse2.c PROPERTIES COMPILE_OPTIONS -msse2)
      set_source_files_properties(${dir}/blake3_sse41.c PROPERTIES COMPILE_OPTIONS -msse4.1)
      set_source_files_properties(${dir}/blake3_avx2.c PROPERTIES COMPILE_OPTIONS -mavx2)
      set_source_files_properties(${dir}/blake3_avx512.c PROPERTIES COMPILE_OPTIONS "-mavx512f;-mavx512vl")
    endif()
  elseif(SUMCROW_BLAKE3_CPU STREQUAL aarch64)
    list(APPEND sources ${dir}/blake3_neon.c)
    list(APPEND definitions BLAKE3_USE_NEON=1)
  else()
    list(APPEND definitions BLAKE3_NO_SSE2 BLAKE3_NO_SSE41 BLAKE3_NO_AVX2 BLAKE3_NO_AVX512 BLAKE3_USE_NEON=0)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} SYSTEM PUBLIC ${dir})
  target_compile_definitions(${name} PRIVATE ${definitions})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON C_STANDARD 99)
  target_compile_options(${name} PRIVATE $<$<C_COMPILER_ID:GNU,Clang>:-O3>)
endfunction()

if(NOT TARGET sumcrow_blake3)
  sumcrow_blake3_library(sumcrow_blake3)
endif()
