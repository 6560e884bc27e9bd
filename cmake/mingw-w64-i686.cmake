# Cross build for 32-bit Windows with Debian's mingw-w64 (package g++-mingw-w64-i686-posix),
# beside the 64-bit one, for the old machines that still run 32-bit Windows.
# The posix thread model gives std::thread and std::mutex; everything is linked statically,
# so kolvi.exe and the test programs import only system DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(KOLVI_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${KOLVI_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KOLVI_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KOLVI_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KOLVI_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under Wine; CTest and gtest_discover_tests prefix them with this.
find_program(KOLVI_WINE wine)
if(KOLVI_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KOLVI_WINE})
endif()
