# Cross-building for 64-bit Windows with Debian's mingw-w64 toolchain (the posix
# threading model: std::thread needs it). The libraries built for it (SQLite,
# libxlsxwriter, GoogleTest) sit under MBC_WINDOWS_PREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)

if(NOT MBC_WINDOWS_PREFIX)
  set(MBC_WINDOWS_PREFIX $ENV{MBC_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${_triple} ${MBC_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks only at the libraries built for Windows.
set(ENV{PKG_CONFIG_LIBDIR} "${MBC_WINDOWS_PREFIX}/lib/pkgconfig:/usr/${_triple}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Static: the executables carry the C and C++ run-times and threads, so that no DLL is
# missing where they are copied.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Tests under wine run the programs from the build folder with their .exe names.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
