# Cross-build for 32-bit Windows with MinGW-w64 (the hosts of vk15_dox.dll are 32-bit programs).
#
# The compilers use the POSIX thread model: GCC 12's win32 model has no std::mutex, which the
# frame uses. Its thread library is linked in statically, like the C++ run-time library, so that
# the DLL needs no DLL but the system's.
#
# zlib is Debian's MinGW build; libpng and Expat are cross-built by scripts/win32-build into
# VK15_WIN32_DEPS (build/win32-deps/prefix unless the preset says otherwise).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VK15_MINGW_TRIPLET i686-w64-mingw32)
set(VK15_MINGW_THREADS posix CACHE STRING "Thread model of the MinGW-w64 compilers (posix or win32)")

set(CMAKE_C_COMPILER ${VK15_MINGW_TRIPLET}-gcc-${VK15_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${VK15_MINGW_TRIPLET}-g++-${VK15_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${VK15_MINGW_TRIPLET}-windres)

if(NOT VK15_WIN32_DEPS)
  get_filename_component(VK15_WIN32_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build/win32-deps/prefix" ABSOLUTE)
endif()
set(VK15_WIN32_DEPS "${VK15_WIN32_DEPS}" CACHE PATH "Prefix of the cross-built libpng and Expat")
# try_compile projects see the same settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VK15_MINGW_THREADS VK15_WIN32_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${VK15_MINGW_TRIPLET} "${VK15_WIN32_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian ships zlib for MinGW both as a DLL and as an archive: take the archive.
set(ZLIB_USE_STATIC_LIBS ON)

# -static links the C++ run-time, libgcc and the thread library into each binary; the system's
# libraries (kernel32, user32, gdi32, ...) stay imports, since their archives are import libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
