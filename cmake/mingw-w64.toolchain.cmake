# Cross-building the Windows host (x86-64) with Debian's mingw-w64, POSIX thread model (std::thread
# and std::mutex need it). Programs run under Wine where the tests need them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(DORAVEK_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${DORAVEK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DORAVEK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${DORAVEK_MINGW_PREFIX}-windres)
set(CMAKE_ASM_COMPILER ${DORAVEK_MINGW_PREFIX}-gcc-posix)

set(CMAKE_FIND_ROOT_PATH /usr/${DORAVEK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A user's Windows has none of mingw's runtime DLLs: the C++ runtime and winpthreads go in statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
