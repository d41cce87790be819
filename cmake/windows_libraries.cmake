# The libraries of the Windows host. Debian builds libsodium, Brotli, zlib and cpp-httplib for Linux
# only, so their Debian source packages (Debian's patches applied) are fetched once into the build
# folder and compiled here as static libraries. curl is not needed: the updater uses WinHTTP there.
# GoogleTest is compiled from the sources Debian's libgtest-dev installs.
set(DORAVEK_DEBIAN_SOURCES ${CMAKE_BINARY_DIR}/debian-sources CACHE PATH "Unpacked Debian source packages")
execute_process(
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/debian-sources.sh ${DORAVEK_DEBIAN_SOURCES} libsodium brotli zlib cpp-httplib
  RESULT_VARIABLE fetched)
if(NOT fetched EQUAL 0)
  message(FATAL_ERROR "Debian source packages for the Windows build could not be fetched")
endif()
set(src ${DORAVEK_DEBIAN_SOURCES})

# Third-party code is compiled as its authors wrote it; its warnings are not ours to fix.
function(doravek_third_party target)
  target_compile_options(${target} PRIVATE -w -O2)
endfunction()

# Brotli: the UI server decompresses the embedded interface; the tests compress fixtures.
file(GLOB brotli_sources ${src}/brotli/c/common/*.c ${src}/brotli/c/dec/*.c ${src}/brotli/c/enc/*.c)
add_library(doravek_brotli STATIC ${brotli_sources})
target_include_directories(doravek_brotli SYSTEM PUBLIC ${src}/brotli/c/include)
doravek_third_party(doravek_brotli)

# zlib, for the tests' gzip fixtures.
file(GLOB zlib_sources ${src}/zlib/*.c)
add_library(doravek_zlib STATIC ${zlib_sources})
target_include_directories(doravek_zlib SYSTEM PUBLIC ${src}/zlib)
doravek_third_party(doravek_zlib)

# libsodium: the updater's Ed25519 check, the server's nonces. Compiled from its source tree as its
# own Windows build does (no configure step); the portable implementations are used throughout.
file(GLOB_RECURSE sodium_sources ${src}/libsodium/src/libsodium/*.c)
# version.h is what configure would generate; the Windows build's prepared copy stands in.
configure_file(${src}/libsodium/builds/msvc/version.h ${src}/libsodium/src/libsodium/include/sodium/version.h
               COPYONLY)
add_library(doravek_sodium STATIC ${sodium_sources})
target_include_directories(doravek_sodium SYSTEM PUBLIC ${src}/libsodium/src/libsodium/include
                           PRIVATE ${src}/libsodium/src/libsodium/include/sodium)
target_compile_definitions(doravek_sodium PUBLIC SODIUM_STATIC=1
                           PRIVATE CONFIGURED=1 NATIVE_LITTLE_ENDIAN=1 HAVE_TI_MODE=1)
target_link_libraries(doravek_sodium PUBLIC advapi32)  # RtlGenRandom for randombytes
doravek_third_party(doravek_sodium)

# cpp-httplib is header-only upstream (Debian splits it into a shared library for Linux).
add_library(doravek_httplib INTERFACE)
target_include_directories(doravek_httplib SYSTEM INTERFACE ${src}/cpp-httplib)
target_link_libraries(doravek_httplib INTERFACE ws2_32)

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
