# Cross-building for 64-bit ARM Linux (phones, single-board computers) on a Debian machine with
# the arm64 libraries installed beside its own (`make deps-arm64`). Qt's own tools (moc, rcc)
# come from the machine's Qt.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(QT_HOST_PATH /usr)
# pkg-config answers for the arm64 libraries only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
# Test programs run under the user-mode emulator (QEMU_LD_PREFIX=/ finds the arm64 loader).
find_program(ZIRK_AARCH64_EMULATOR qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZIRK_AARCH64_EMULATOR})
