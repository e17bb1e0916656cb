# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (posix threads):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DKODREL_BUILD_GUI=OFF
# The programs without Qt are linked statically, so that they run without
# MinGW's DLLs (see the project's CMakeLists.txt), and ctest runs them under
# Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
# Qt for Windows, as tools/windows-qt makes it, is found in its own folder;
# its build tools (moc, uic, rcc) are the host's.
if(KODREL_WINDOWS_QT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${KODREL_WINDOWS_QT})
  list(APPEND CMAKE_PREFIX_PATH ${KODREL_WINDOWS_QT})
  set(QT_HOST_PATH /usr CACHE PATH "Qt for the build machine, whose tools the Windows build runs")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Its CMake packages")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)


find_program(KODREL_WINE NAMES wine wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(KODREL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KODREL_WINE})
endif()
